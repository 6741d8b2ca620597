// A file search of a deep tree, or a path of thousands of names, runs on the
// thread that answers every command, so the command queued behind it waits
// for the whole call: the walk and the guard must cost in proportion to the
// entries and names they look at, however deep they lie.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { launchApp } from "../lib/harness.js";

const LEVELS = 2000;

describe("file search of a deep tree", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  // The wait is measured against a floor taken in the same run: a search of
  // as many folders side by side. A walk that costs more with each level (a
  // whole path resolved again per folder) takes hundreds of times the floor;
  // one that costs the same per folder stays within a few of it, at any speed.
  it("answers a host_info queued behind the search about as soon as after a search of as many folders side by side", async (t) => {
    // Two chains of 2,000 folders, each made by one write, as an agent could.
    for (const top of ["chain1", "chain2"]) {
      const written = await app.invoke("host_write_file", {
        input: { path: `~/deep/${top}/${"a/".repeat(LEVELS - 1)}bottom.txt`, content: "x" },
      });
      assert.equal(written.ok, true, JSON.stringify(written).slice(0, 300));
    }
    const wide = path.join(app.home, "wide");
    for (let i = 0; i < 2 * LEVELS; i++) fs.mkdirSync(path.join(wide, `a${i}`), { recursive: true });
    for (const i of [0, LEVELS]) fs.writeFileSync(path.join(wide, `a${i}`, "bottom.txt"), "x");
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const shell = window.__QUENRO_SHELL__;
      const settle = (promise) => promise.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      const timed = (name, input) => {
        const started = performance.now();
        return settle(shell.invoke(name, { input })).then((answer) => ({ answer, took: performance.now() - started }));
      };
      timed("host_search_files", { path: "~/wide", pattern: "BOTTOM.txt" }).then((floor) => {
        const search = settle(shell.invoke("host_search_files", { input: { path: "~/deep", pattern: "BOTTOM.txt" } }));
        const info = timed("host_info", {});
        Promise.all([search, info]).then(([search, info]) => done({ floor, search, info }));
      });`);
    assert.equal(outcome.floor.answer.ok, true, JSON.stringify(outcome.floor.answer).slice(0, 300));
    assert.equal(outcome.floor.answer.value.matches.length, 2);
    assert.equal(outcome.info.answer.ok, true, JSON.stringify(outcome.info.answer));
    assert.equal(outcome.info.answer.value.workdir, app.home);
    const [waited, floor] = [Math.round(outcome.info.took), Math.round(outcome.floor.took)];
    t.diagnostic(`host_info answered after ${waited} ms behind the deep search; the wide search took ${floor} ms`);
    assert.ok(waited < 10 * floor + 1000, `host_info answered after ${waited} ms, against ${floor} ms for the wide search`);

    assert.equal(outcome.search.ok, true, JSON.stringify(outcome.search).slice(0, 300));
    const found = outcome.search.value.matches.map((match) => match.path).sort();
    const chain = (top) => path.join(app.home, "deep", top, ...Array(LEVELS - 1).fill("a"), "bottom.txt");
    assert.deepEqual(found, [chain("chain1"), chain("chain2")]);
    assert.equal(outcome.search.value.truncated, false);
  });

  // Within 1 s on a quiet machine: reported, and bounded at 5 s, which a
  // crowded machine keeps and a read that holds the call (110 s once) breaks.
  it("answers a host_info sent just after a read of a 2,000-name path at once", async (t) => {
    // 1,000 folders made by one write; the read names 1,000 more below them.
    const folders = `~/judged/${"a/".repeat(999)}`;
    const written = await app.invoke("host_write_file", { input: { path: `${folders}f.txt`, content: "x" } });
    assert.equal(written.ok, true, JSON.stringify(written).slice(0, 300));
    const deep = `${folders}${"b/".repeat(1000)}f.txt`;
    const outcome = await app.driver.executeAsyncScript(
      `
      const [deep, done] = arguments;
      const shell = window.__QUENRO_SHELL__;
      const settle = (promise) => promise.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      const read = settle(shell.invoke("host_read_file", { input: { path: deep } }));
      const started = performance.now();
      const info = settle(shell.invoke("host_info", {})).then((answer) => ({ answer, took: performance.now() - started }));
      Promise.all([read, info]).then(([read, info]) => done({ read, info }));`,
      deep,
    );
    assert.equal(outcome.info.answer.ok, true, JSON.stringify(outcome.info.answer));
    t.diagnostic(`host_info answered after ${Math.round(outcome.info.took)} ms`);
    assert.ok(outcome.info.took < 5000, `host_info answered after ${Math.round(outcome.info.took)} ms`);
    // The guard accepts the path; the file below the missing folders is not there.
    assert.equal(outcome.read.ok, false);
    assert.match(String(outcome.read.value), /^cannot stat file: /);
  });
});
