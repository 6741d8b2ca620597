import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { request } from "node:http";
import { useService } from "./helpers.ts";

const h = useService();

describe("the service's own pages and HTTP edges", () => {
  it("answers What's new with a page naming the program's version", async () => {
    const answer = await h.call("/changelog");
    assert.equal(answer.status, 200);
    assert.match(answer.headers.get("content-type") ?? "", /^text\/html/);
    const { version } = JSON.parse(readFileSync(new URL("../../web/package.json", import.meta.url), "utf8"));
    assert.match(answer.text, new RegExp(`Quenro ${version.replace(/\./g, "\\.")}`));
  });

  it("names the allowed methods with a 405", async () => {
    const answer = await h.call("/changelog", { method: "DELETE" });
    assert.equal(answer.status, 405);
    assert.equal(answer.headers.get("allow"), "GET");
  });

  it("writes one line, without a stack, for a request the client aborts", async () => {
    const token = await h.signIn();
    const lines: string[] = [];
    const write = process.stderr.write.bind(process.stderr);
    process.stderr.write = ((chunk: string | Uint8Array) => {
      lines.push(String(chunk));
      return true;
    }) as typeof process.stderr.write;
    try {
      await new Promise<void>((resolve) => {
        const url = new URL("/api/scenes", h.base);
        const req = request(url, {
          method: "POST",
          headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json", "Content-Length": "1000" },
        });
        req.on("error", () => resolve());
        req.write('{"name":');
        setTimeout(() => req.destroy(), 50);
      });
      const deadline = Date.now() + 2000;
      while (!lines.some((l) => l.includes("aborted")) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 10));
    } finally {
      process.stderr.write = write;
    }
    const text = lines.join("");
    assert.match(text, /^stand-in service: request aborted by the client: POST \/api\/scenes\n$/);
  });
});
