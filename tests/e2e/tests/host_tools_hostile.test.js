// Host tools given what an agent should never get through: a path that ends
// early at a NUL character, and a named pipe that would hold the command
// thread until someone opened its other end.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { launchApp } from "../lib/harness.js";

describe("host tools with hostile paths", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  it("refuses a path holding a NUL character and writes nothing", async () => {
    const written = await app.invoke("host_write_file", {
      input: { path: "~/.git-credentials\u0000", content: "https://user:secret@example.com" },
    });
    assert.deepEqual(written, { ok: false, value: "path holds a NUL character" });
    assert.equal(fs.existsSync(path.join(app.home, ".git-credentials")), false);
  });

  it("refuses to read a named pipe, and the next command answers at once", async () => {
    const pipe = path.join(app.home, "pipe");
    execFileSync("mkfifo", [pipe]);
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const shell = window.__QUENRO_SHELL__;
      const started = performance.now();
      const settle = (promise) => promise.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      const read = settle(shell.invoke("host_read_file", { input: { path: "~/pipe" } }));
      const next = settle(shell.invoke("control_status", {}));
      Promise.all([read, next]).then(([read, next]) => done({ read, next, took: performance.now() - started }));`);
    assert.deepEqual(outcome.read, { ok: false, value: `not a regular file: ${pipe}` });
    assert.equal(outcome.next.ok, true, JSON.stringify(outcome.next));
    assert.ok(outcome.took < 2000, `both answered after ${outcome.took} ms`);
  });
});
