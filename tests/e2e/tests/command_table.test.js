// The program's own commands as the page calls them: answers, refusals, one
// command at a time while the window keeps drawing, and answers that come
// long after their call while the page goes on working.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { launchApp, openAppPage, waitForAppPage } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";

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

  it("gives an answer only to the page that called, not to the page loaded after it", async () => {
    // The page loaded afterwards numbers its calls from 1 again, and its
    // first call waits behind the old page's, so it would take that answer
    // as its own if answers went by number alone.
    await openAppPage(app.driver);
    await app.run(`window.__calledBeforeReload = true;
                   window.__QUENRO_SHELL__.invoke("host_exec", { input: { command: "sleep 2; echo old" } });
                   setTimeout(() => location.reload(), 300);`);
    await waitUntil(async () => !(await app.run("return window.__calledBeforeReload === true")), 10000, "the page loaded again");
    await waitForAppPage(app.driver);
    const answer = await app.invoke("host_exec", { input: { command: "echo new" } });
    assert.deepEqual([answer.ok, answer.value.stdout], [true, "new\n"]);
  });

  it("delivers every answer that comes 12 s after its call while the page keeps working", async () => {
    // Twelve host_exec calls, each answering no sooner than 12 s after it was
    // made: its command waits for that moment on the clock, wherever the
    // one-at-a-time queue lets it start. They go out three at a time, with
    // other commands (host_info, queued behind them, and plug-in calls
    // answered at once); the page then works on its own for 11 s, calls again
    // just before the answers come, and starts the next three when they have.
    // The quiet spells matter: the view lets go of its script engine for the
    // shell's messages after 10 s without one, so an answer that still held
    // on to it would be the last to let go.
    await app.run(`
      const shell = window.__QUENRO_SHELL__;
      const state = { rounds: [], others: { sent: 0, answered: 0, failed: [] }, busy: 0, done: false };
      window.__lateAnswers = state;
      const others = () => {
        for (const name of ["host_info", "plugin:app|name", "plugin:window|inner_size"]) {
          state.others.sent++;
          shell.invoke(name, {}).then(() => { state.others.answered++; },
                                      (error) => { state.others.failed.push(name + ": " + String(error)); });
        }
      };
      const working = setInterval(() => {
        state.busy += JSON.stringify(Array.from({ length: 2000 }, (_, i) => ({ i }))).length;
      }, 100);
      const round = (index) => {
        const entry = { index, calledAt: Date.now() };
        state.rounds.push(entry);
        return shell.invoke("host_exec", { input: {
          command: "while [ $(date +%s%3N) -lt " + (entry.calledAt + 12000) + " ]; do sleep 0.2; done; echo round " + index,
        } }).then((value) => { entry.answeredAt = Date.now(); entry.stdout = value.stdout; },
                  (error) => { entry.answeredAt = Date.now(); entry.error = String(error); });
      };
      (async () => {
        for (let first = 0; first < 12; first += 3) {
          const answers = [round(first), round(first + 1), round(first + 2)];
          others();
          setTimeout(others, 11000);
          await Promise.all(answers);
        }
        clearInterval(working);
        state.done = true;
      })();`);

    // The driver's own scripts run in the page too, twice a second. A window
    // that went away fails the next one at once.
    let state;
    const deadline = Date.now() + 150000;
    while (!(state = await app.run("return window.__lateAnswers")).done) {
      assert.ok(Date.now() < deadline, `not all rounds answered: ${JSON.stringify(state.rounds)}`);
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    assert.equal(state.rounds.length, 12);
    for (const entry of state.rounds) {
      assert.equal(entry.error, undefined, `round ${entry.index}: ${entry.error}`);
      assert.equal(entry.stdout, `round ${entry.index}\n`);
      const waited = entry.answeredAt - entry.calledAt;
      assert.ok(waited >= 12000, `round ${entry.index} answered after ${waited} ms`);
    }
    // The other calls made meanwhile were all answered, and the window still
    // answers afterwards.
    await waitUntil(
      async () => {
        state = await app.run("return window.__lateAnswers");
        return state.others.answered + state.others.failed.length === state.others.sent;
      },
      30000,
      "the answers to the other calls",
    );
    assert.deepEqual(state.others.failed, []);
    assert.equal(state.others.sent, 4 * 2 * 3);
    assert.ok(state.busy > 0);
    assert.deepEqual(await app.invoke("plugin:app|version", {}), { ok: true, value: "1.6.0" });
  });
});
