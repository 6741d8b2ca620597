// A loopback HTTP server standing in for the hosted service in unit tests:
// each test names the answers it needs and reads back what was sent.
import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach } from "vitest";
import { setServerUrl } from "../src/api/session";

export interface SeenRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface Answer {
  status?: number;
  statusText?: string;
  body?: unknown;
  headers?: Record<string, string>;
  // When set, the answer waits until the test calls release().
  hold?: boolean;
}

type Route = (request: SeenRequest) => Answer;

export class FakeService {
  readonly seen: SeenRequest[] = [];
  private routes = new Map<string, Route>();
  private held: (() => void)[] = [];
  private server: Server;
  url = "";

  constructor() {
    this.server = createServer((req, res) => {
      let body = "";
      req.on("data", (chunk) => (body += chunk));
      req.on("end", () => {
        // The page's request object (unlike fetch in tests) keeps to CORS.
        res.setHeader("Access-Control-Allow-Origin", "*");
        if (req.method === "OPTIONS") {
          res.writeHead(204, { "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE", "Access-Control-Allow-Headers": "Authorization, Content-Type" }).end();
          return;
        }
        const seen: SeenRequest = { method: req.method!, path: req.url!, headers: req.headers, body };
        this.seen.push(seen);
        const route = this.routes.get(`${req.method} ${req.url!.split("?")[0]}`);
        const answer = route ? route(seen) : { status: 404, body: "" };
        const send = () => {
          const text = typeof answer.body === "string" ? answer.body : JSON.stringify(answer.body ?? null);
          res.writeHead(answer.status ?? 200, answer.statusText ?? "", { "Content-Type": "application/json", ...answer.headers });
          res.end(text);
        };
        if (answer.hold) this.held.push(send);
        else send();
      });
    });
  }

  on(method: string, path: string, route: Route | Answer): this {
    this.routes.set(`${method} ${path}`, typeof route === "function" ? route : () => route);
    return this;
  }

  release(): void {
    for (const send of this.held.splice(0)) send();
  }

  requests(method: string, path: string): SeenRequest[] {
    return this.seen.filter((r) => r.method === method && r.path.split("?")[0] === path);
  }

  async start(): Promise<this> {
    await new Promise<void>((resolve) => this.server.listen(0, "127.0.0.1", resolve));
    this.url = `http://127.0.0.1:${(this.server.address() as AddressInfo).port}`;
    return this;
  }

  async stop(): Promise<void> {
    this.release();
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }
}

// One fake per test file, up for the whole file; each test starts with an
// empty request log and the app pointed at the fake.
export function useFakeService(): FakeService {
  const service = new FakeService();
  beforeAll(async () => {
    await service.start();
  });
  afterAll(() => service.stop());
  beforeEach(() => {
    service.seen.length = 0;
    setServerUrl(service.url);
  });
  return service;
}
