// The road of an agent's request through the real window: a call the
// service addresses to this computer runs through the guarded host tools
// without a click, and its answer (or the refusal) goes back to the service
// as the call's output, while the window keeps answering.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { control, openChat, sendMessage, typeMessage } from "../lib/chat.js";
import { launchApp, signInWindow } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";

describe("client tools in the chat panel", () => {
  let app;
  before(async () => {
    app = await launchApp({ service: true });
    await signInWindow(app);
  });
  after(async () => {
    await app?.close();
  });

  // A new chat in the panel, with the agent that will answer it; answers a
  // reader of the job the message starts at the service.
  async function startChat(calls, message, params = {}) {
    await openChat(app, calls, params);
    await typeMessage(app, message);
    const { jobs } = await control(app, "GET", "/__test/chat/jobs");
    await sendMessage(app);
    return () => control(app, "GET", "/__test/chat/jobs").then((seen) => seen.jobs.find((job) => !jobs.some((old) => old.id === job.id)));
  }

  const outputsOf = (job) => (job?.requests ?? []).filter((r) => r.kind === "output" && r.status === 200).map((r) => r.body.input[0]);

  it("reads a file in the home folder without asking and returns the refusal of one outside it", async () => {
    fs.writeFileSync(path.join(app.home, "notes.txt"), "hello from the home folder\n");
    const job = await startChat(
      [
        { name: "host_read_file", input: { path: "~/notes.txt" } },
        { name: "host_read_file", input: { path: "/etc/hostname" } },
      ],
      "What do my notes say?",
    );
    let seen;
    await waitUntil(async () => outputsOf((seen = await job())).length === 2, 30000, "both tool outputs at the service");
    const [read, refused] = outputsOf(seen);

    const file = JSON.parse(read.output);
    assert.deepEqual(Object.keys(file).sort(), ["content", "encoding", "mime_type", "path", "size_bytes", "truncated"]);
    assert.equal(file.path, path.join(app.home, "notes.txt"));
    assert.equal(file.content, "hello from the home folder\n");
    assert.equal(file.encoding, "utf8");
    assert.equal(file.truncated, false);
    assert.match(refused.output, /^path is outside the accessible area \(/);
    assert.notEqual(read.call_id, refused.call_id);

    // Every request carried this computer's description, last.
    const targetId = await app.run(`return localStorage.getItem("quenro.host.targetId")`);
    assert.match(targetId, /^host_[0-9a-f]{24}$/);
    for (const request of seen.requests) {
      assert.equal(Object.keys(request.body).at(-1), "local_harness");
      assert.deepEqual(Object.keys(request.body.local_harness), ["kind", "targetId", "platform", "name", "hostname", "osVersion", "workdir"]);
    }
    assert.equal(seen.harness.targetId, targetId);
    assert.equal(seen.harness.platform, "linux");
    assert.equal(seen.harness.workdir, app.home);

    await app.driver.wait(async () => (await app.run(`return document.body.textContent`)).includes("All done."), 15000, "the end of the turn");
    // The refusal shows on its row, not as the chat's error.
    assert.equal(await app.run(`return document.querySelectorAll(".quenro-chat-op-failed").length`), 1);
    assert.equal(await app.run(`return document.querySelector(".quenro-chat-error")`), null);
  });

  // The call waits with Run and Reject until it is clicked, however the
  // stream and the snapshot after it spell its address.
  it("asks before running a call meant for another computer or for one it cannot read", async () => {
    fs.mkdirSync(path.join(app.home, "builds"), { recursive: true });
    for (const address of [{ targetAssetId: "host_000000000000000000000000", addressKey: "target_asset_id" }, { targetAssetId: ["host_1"] }]) {
      const job = await startChat([{ name: "host_list_dir", input: { path: "~/builds" } }], "What is in the builds folder?", address);
      await waitUntil(async () => (await job())?.status === "waiting", 15000, "the call waiting for an answer");
      const buttons = () => app.run(`return [...document.querySelectorAll(".quenro-chat-op-actions button")].map((b) => b.textContent)`);
      await waitUntil(async () => (await buttons()).join() === "Run,Reject", 15000, "Run and Reject on the call");
      // The follow has ended, and with it the last chance to run by itself.
      await waitUntil(() => app.run(`return document.querySelector(".quenro-chat-send").textContent === "Send"`), 15000, "the chat at rest");
      // A run by itself would have sent its command before the chat came to
      // rest, and the program answers commands in the order they come: once
      // a command sent now is answered, and the page has drawn what followed,
      // such a run would show the call as running, without its buttons.
      const row = await app.driver.executeAsyncScript(`
        const done = arguments[0];
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        window.__QUENRO_SHELL__.invoke("host_info", {}).then(frame).then(frame).then(() => {
          const op = document.querySelector('.quenro-chat-op[data-tool="host_list_dir"]');
          done({ classes: [...op.classList], buttons: [...op.querySelectorAll(".quenro-chat-op-actions button")].map((b) => b.textContent) });
        });`);
      assert.ok(row.classes.includes("quenro-chat-op-suspended"), `the call ran for ${JSON.stringify(address)}: ${row.classes}`);
      assert.deepEqual(row.buttons, ["Run", "Reject"]);
      assert.deepEqual(outputsOf(await job()), [], `nothing ran for ${JSON.stringify(address)}`);
      await app.run(`document.querySelector(".quenro-chat-op-approve").click()`);
      let seen;
      await waitUntil(async () => outputsOf((seen = await job())).length === 1, 20000, "the listing at the service once Run was clicked");
      assert.equal(JSON.parse(outputsOf(seen)[0].output).path, path.join(app.home, "builds"));
    }
  });

  // The service names this computer in one spelling and another computer in
  // the other: the call is not this computer's alone, so nothing is written
  // until Run is clicked.
  it("asks before writing a file when the call's two spellings of its address disagree", async () => {
    const target = path.join(app.home, "two-addresses.txt");
    const write = [{ name: "host_write_file", input: { path: "~/two-addresses.txt", content: "written after a click\n" } }];
    await openChat(app, write);
    const thisComputer = await app.run(`return localStorage.getItem("quenro.host.targetId")`);
    await control(app, "POST", "/__test/chat/agent", { agent: "host-tools", params: { calls: write, targetAssetId: thisComputer, snakeCaseAddress: "host_000000000000000000000000" } });
    await typeMessage(app, "Write the note");
    const { jobs } = await control(app, "GET", "/__test/chat/jobs");
    await sendMessage(app);
    const job = () => control(app, "GET", "/__test/chat/jobs").then((seen) => seen.jobs.find((j) => !jobs.some((old) => old.id === j.id)));
    await waitUntil(async () => (await job())?.status === "waiting", 15000, "the call waiting for an answer");
    const buttons = () => app.run(`return [...document.querySelectorAll(".quenro-chat-op-actions button")].map((b) => b.textContent)`);
    await waitUntil(async () => (await buttons()).join() === "Run,Reject", 15000, "Run and Reject on the call");
    await waitUntil(() => app.run(`return document.querySelector(".quenro-chat-send").textContent === "Send"`), 15000, "the chat at rest");
    assert.equal(fs.existsSync(target), false, "the file was written without a click");
    assert.deepEqual(outputsOf(await job()), []);
    await app.run(`document.querySelector(".quenro-chat-op-approve").click()`);
    await waitUntil(async () => outputsOf(await job()).length === 1, 20000, "the write's answer at the service once Run was clicked");
    assert.equal(fs.readFileSync(target, "utf8"), "written after a click\n");
  });

  it("keeps the window answering while a long host_exec runs", async () => {
    // The command runs until the test lets it end, however slow the machine,
    // and for a minute at most should the test stop first.
    const release = path.join(app.home, "release-the-command");
    const command = `i=0; while [ ! -e '${release}' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done; echo finished`;
    const job = await startChat([{ name: "host_exec", input: { command } }], "Run the slow command");
    // The service waits for the call and nothing has come back yet: the command runs.
    await waitUntil(async () => (await job())?.status === "waiting", 15000, "the call waiting for this computer");
    // For two seconds the page types, runs its timers and answers the driver.
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const box = document.querySelector(".quenro-chat-input");
      // Who writes the box from here on, for the failure message.
      const started = performance.now();
      const writes = [];
      const own = Object.getOwnPropertyDescriptor(box, "value") ?? Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value");
      Object.defineProperty(box, "value", {
        configurable: true,
        get() { return own.get.call(this); },
        set(value) {
          writes.push({ at: Math.round(performance.now() - started), value, by: new Error().stack.split("\\n").slice(1, 7).join(" < ") });
          own.set.call(this, value);
        },
      });
      const shown = () => ({ at: Math.round(performance.now() - started), send: document.querySelector(".quenro-chat-send")?.textContent, boxes: document.querySelectorAll(".quenro-chat-input").length, connected: box.isConnected, value: box.value });
      const before = shown();
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(box, "typed meanwhile");
      box.dispatchEvent(new Event("input", { bubbles: true }));
      let ticks = 0;
      let frames = 0;
      const timer = setInterval(() => ticks++, 100);
      const frame = () => { frames++; requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
      setTimeout(() => { clearInterval(timer); done({ ticks, frames, typed: box.value, seen: { before, after: shown(), writes } }); }, 2000);`);
    const pings = [];
    for (let i = 0; i < 3; i++) {
      const sent = Date.now();
      await app.run("return document.readyState");
      pings.push(Date.now() - sent);
    }
    assert.equal(outcome.typed, "typed meanwhile", `the box and its writes: ${JSON.stringify(outcome.seen)}`);
    assert.ok(outcome.ticks >= 10, `${outcome.ticks} timer ticks in two seconds while host_exec ran`);
    assert.ok(outcome.frames >= 1, `no frame drawn in two seconds while host_exec ran`);
    assert.ok(Math.max(...pings) < 1500, `the page answered the driver in ${pings.join(", ")} ms`);
    assert.equal(outputsOf(await job()).length, 0, "the command had already finished: nothing was measured while it ran");

    fs.writeFileSync(release, "");
    let seen;
    await waitUntil(async () => outputsOf((seen = await job())).length === 1, 20000, "the command's output at the service");
    const result = JSON.parse(outputsOf(seen)[0].output);
    assert.equal(result.stdout, "finished\n");
    assert.equal(result.exit_code, 0);
    assert.equal(result.timed_out, false);
  });
});
