// Host tools given what an agent should never get through: a path that ends
// early at a NUL character, a named pipe that would hold the command thread
// until someone opened its other end, and a key folder that a local process
// keeps moving into the place of an ordinary one.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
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

  it("never answers a read with the key folder's file while it changes places with an ordinary folder", async () => {
    fs.mkdirSync(path.join(app.home, ".ssh"));
    fs.writeFileSync(path.join(app.home, ".ssh/id_ecdsa"), "KEY-TEXT");
    fs.mkdirSync(path.join(app.home, "a/b"), { recursive: true });
    fs.writeFileSync(path.join(app.home, "a/b/id_ecdsa"), "plain");
    // The tools have run once with the key folder in its place.
    assert.equal((await app.invoke("host_list_dir", { input: { path: "~" } })).ok, true);

    // Two renames through a parking name, over and over, reporting each hundred.
    const swapper = spawn(
      process.execPath,
      [
        "-e",
        `const fs = require("fs");
         const [a, b] = [process.env.SWAP_A, process.env.SWAP_B];
         for (let n = 1; ; n++) {
           try { fs.renameSync(a, a + ".parked"); fs.renameSync(b, a); fs.renameSync(a + ".parked", b); } catch {}
           if (n % 100 === 0) fs.writeSync(1, ".");
         }`,
      ],
      {
        env: { ...process.env, SWAP_A: path.join(app.home, "a/b"), SWAP_B: path.join(app.home, ".ssh") },
        stdio: ["ignore", "pipe", "inherit"],
      },
    );
    let swaps = 0;
    swapper.stdout.on("data", (chunk) => {
      swaps += chunk.length * 100;
    });
    const exited = new Promise((resolve) => swapper.once("exit", resolve));
    try {
      await new Promise((resolve) => swapper.stdout.once("data", resolve));
      const outcome = await app.driver.executeAsyncScript(`
        const done = arguments[0];
        const shell = window.__QUENRO_SHELL__;
        (async () => {
          const counts = { calls: 0, key: 0, plain: 0, refused: 0 };
          const until = performance.now() + 20000;
          while (counts.calls < 300 && performance.now() < until) {
            counts.calls++;
            try {
              const read = await shell.invoke("host_read_file", { input: { path: "~/a/b/id_ecdsa" } });
              if (read.content.includes("KEY")) counts.key++;
              else counts.plain++;
            } catch {
              counts.refused++;
            }
          }
          done(counts);
        })();`);
      assert.equal(outcome.key, 0, JSON.stringify(outcome));
      assert.ok(outcome.calls >= 50, JSON.stringify(outcome));
      assert.ok(swaps > 0, "the folders never changed places");
    } finally {
      swapper.kill();
      await exited;
    }
  });
});
