// The program's own commands as the page calls them: answers, refusals, and
// one command at a time while the window keeps drawing.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { launchApp } from "../lib/harness.js";

describe("the command table", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  it("answers records, refusals and unknown names", async () => {
    const info = await app.invoke("host_info", { ignored: [1, 2] });
    assert.equal(info.ok, true, JSON.stringify(info));
    // The driver's own transfer sorts keys, so the order is read in the page.
    const keys = await app.driver.executeAsyncScript(`const done = arguments[0];
      window.__QUENRO_SHELL__.invoke("host_info", {}).then((value) => done(JSON.stringify(Object.keys(value))));`);
    assert.equal(keys, JSON.stringify(["platform", "hostname", "os_version", "workdir"]));
    assert.equal(info.value.platform, "linux");
    assert.equal(info.value.workdir, app.home);

    assert.deepEqual(await app.invoke("control_list_apps", {}), {
      ok: false,
      value: "control: list_apps not implemented on this platform",
    });
    assert.deepEqual(await app.invoke("host_exec", {}), {
      ok: false,
      value: "invalid argument `input` of command `host_exec`: missing required key `input`",
    });
    assert.deepEqual(await app.invoke("host_exec", { input: { command: "true", timeout: 2.5 } }), {
      ok: false,
      value: "invalid argument `input` of command `host_exec`: invalid type: floating point `2.5`, expected u64",
    });
    assert.deepEqual(await app.invoke("Host_info", {}), { ok: false, value: "unknown command `Host_info`" });

    const echoed = await app.invoke("host_exec", { input: { command: "printf 'say \"hi\"\\nnext'" } });
    assert.equal(echoed.ok, true, JSON.stringify(echoed));
    assert.equal(echoed.value.stdout, 'say "hi"\nnext');
    assert.equal(echoed.value.exit_code, 0);
  });

  it("handles a second call only after the first has answered, and keeps drawing meanwhile", async () => {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const shell = window.__QUENRO_SHELL__;
      const order = [];
      let frames = 0;
      let counting = true;
      const tick = () => { frames++; if (counting) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
      const started = performance.now();
      const slow = shell.invoke("host_exec", { input: { command: "sleep 1.5; echo slow" } })
        .then((value) => { order.push(["host_exec", performance.now() - started, value.stdout]); });
      const quick = shell.invoke("control_status", {})
        .then((value) => { order.push(["control_status", performance.now() - started, value.configured]); });
      Promise.all([slow, quick]).then(() => { counting = false; done({ order, frames }); },
                                      (error) => done({ error: String(error) }));`);
    assert.equal(outcome.error, undefined, outcome.error);
    assert.deepEqual(outcome.order.map(([name]) => name), ["host_exec", "control_status"]);
    assert.equal(outcome.order[0][2], "slow\n");
    assert.ok(outcome.order[0][1] >= 1400, `host_exec answered after ${outcome.order[0][1]} ms`);
    assert.equal(outcome.order[1][2], false);
    // A window frozen by the running command would draw no frames at all; a
    // busy machine under Xvfb may draw only one or two.
    assert.ok(outcome.frames >= 1, `${outcome.frames} frames drawn while host_exec ran`);
  });
});
