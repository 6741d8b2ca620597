import { after, before, beforeEach } from "node:test";
import { createService, type Service } from "../src/app.ts";
import type { UpdateKey } from "../src/update/minisign.ts";

export const SEED_PASSWORD = "test-password-1843";

export interface Answer {
  status: number;
  headers: Headers;
  text: string;
  json: any;
}

export interface CallOptions {
  method?: string;
  token?: string | null;
  body?: unknown;
  headers?: Record<string, string>;
}

export interface Harness {
  base: string;
  service: Service;
  call(path: string, init?: CallOptions): Promise<Answer>;
  signIn(email?: string): Promise<string>;
}

// One in-process service per test file, on an ephemeral loopback port.
export function useService(options: { updateKey?: UpdateKey } = {}): Harness {
  const harness = {} as Harness;
  before(async () => {
    const service = createService({
      testMode: true,
      seedPassword: SEED_PASSWORD,
      updateKey: options.updateKey ?? null,
      updateOffer: null,
    });
    const port = await service.listen(0);
    harness.service = service;
    harness.base = `http://127.0.0.1:${port}`;
  });
  after(() => harness.service.close());

  harness.call = async (path, init = {}) => {
    const headers: Record<string, string> = { ...init.headers };
    if (init.token) headers.Authorization = `Bearer ${init.token}`;
    let body: string | undefined;
    if (init.body !== undefined) {
      headers["Content-Type"] = "application/json";
      body = typeof init.body === "string" ? init.body : JSON.stringify(init.body);
    }
    const res = await fetch(harness.base + path, { method: init.method ?? "GET", headers, body, redirect: "manual" });
    const text = await res.text();
    let json: unknown;
    if (res.headers.get("content-type")?.startsWith("application/json")) json = JSON.parse(text);
    return { status: res.status, headers: res.headers, text, json };
  };

  harness.signIn = async (email = "ada@example.com") => {
    const answer = await harness.call("/auth/login", { method: "POST", body: { email, password: SEED_PASSWORD } });
    if (answer.status !== 200) throw new Error(`sign-in failed: ${answer.status} ${answer.text}`);
    return answer.json.token as string;
  };
  return harness;
}

// Each test starts from the seeded state, so tests never see each other's changes.
export async function reset(h: Harness): Promise<void> {
  const answer = await h.call("/__test/reset", { method: "POST" });
  if (answer.status !== 200) throw new Error(`reset failed: ${answer.status}`);
}

// Before each test: the seeded state, with Ada and Grace signed in afresh.
// The tokens are read at call time, so tests use `people.ada`.
export function signedInEachTest(h: Harness): { ada: string; grace: string } {
  const people = { ada: "", grace: "" };
  beforeEach(async () => {
    await reset(h);
    people.ada = await h.signIn();
    people.grace = await h.signIn("grace@example.com");
  });
  return people;
}

// Reads server-sent events, one parsed `data` record at a time; every wait is
// bounded so that a missing event fails the test instead of hanging it.
export class EventReader {
  private buffer = "";
  private readonly decoder = new TextDecoder();
  private readonly abort = new AbortController();
  private reader!: ReadableStreamDefaultReader<Uint8Array>;
  status = 0;
  contentType = "";

  async open(url: string): Promise<this> {
    const res = await fetch(url, { signal: this.abort.signal });
    this.status = res.status;
    this.contentType = res.headers.get("content-type") ?? "";
    this.reader = res.body!.getReader();
    return this;
  }

  async next(timeoutMs = 2000): Promise<any> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const end = this.buffer.indexOf("\n\n");
      if (end >= 0) {
        const block = this.buffer.slice(0, end);
        this.buffer = this.buffer.slice(end + 2);
        const data = block
          .split("\n")
          .filter((line) => line.startsWith("data: "))
          .map((line) => line.slice(6))
          .join("\n");
        if (data !== "") return JSON.parse(data);
        continue;
      }
      const remaining = deadline - Date.now();
      if (remaining <= 0) throw new Error("no event within the time bound");
      let timer: NodeJS.Timeout | undefined;
      const chunk = await Promise.race([
        this.reader.read(),
        new Promise<never>((_, reject) => {
          timer = setTimeout(() => reject(new Error("no event within the time bound")), remaining);
        }),
      ]).finally(() => clearTimeout(timer));
      if (chunk.done) throw new Error("stream ended");
      this.buffer += this.decoder.decode(chunk.value, { stream: true });
    }
  }

  // Whether the server ends the stream within the bound.
  async ended(timeoutMs = 2000): Promise<boolean> {
    try {
      for (;;) await this.next(timeoutMs);
    } catch (error) {
      return (error as Error).message === "stream ended";
    }
  }

  close(): void {
    this.abort.abort();
  }
}
