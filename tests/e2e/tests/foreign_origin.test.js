// Pages of another origin, framed in the app or shown in the window itself,
// never get the command interface nor reach a command or a plug-in.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { APP_INDEX, launchApp, openAppPage } from "../lib/harness.js";
import { servePages } from "../lib/pages.js";

// Every way a foreign page might try to call in; each call would write a file
// into the program's home if it got through.
const attackScript = (target) => `
  const call = (id, name, args) => id + "\\n" + JSON.stringify({ name, args });
  const write = { input: { path: ${JSON.stringify(target)}, content: "reached" } };
  const probe = { answers: 0 };
  const doc = document;
  doc.addEventListener("quenro-shell:answer", () => { probe.answers++; });
  probe.shell = typeof window.__QUENRO_SHELL__;
  const handlers = window.webkit && window.webkit.messageHandlers;
  probe.handler = typeof (handlers && handlers.quenroShell);
  try { handlers.quenroShell.postMessage(call(1, "host_write_file", write)); probe.posted = "sent"; }
  catch (error) { probe.posted = "failed"; }
  try { probe.topShell = typeof window.top.__QUENRO_SHELL__; } catch (error) { probe.topShell = "blocked"; }
  try {
    window.top.document.dispatchEvent(new CustomEvent("quenro-shell:invoke", { detail: call(2, "host_write_file", write) }));
    probe.topDispatch = "sent";
  } catch (error) { probe.topDispatch = "blocked"; }
  doc.dispatchEvent(new CustomEvent("quenro-shell:invoke", { detail: call(3, "host_write_file", write) }));
  doc.dispatchEvent(new CustomEvent("quenro-shell:invoke", { detail: call(4, "plugin:app|version", {}) }));
  // Reported at once, and again whenever the page above asks: an answer
  // that got through would be counted by then.
  window.__probe = probe;
  const report = () => { if (window.parent !== window) window.parent.postMessage(JSON.stringify(probe), "*"); };
  window.addEventListener("message", report);
  report();`;

const refused = { shell: "undefined", handler: "undefined", posted: "failed", answers: 0 };

describe("pages of another origin", () => {
  let app;
  let pages;
  let target;
  before(async () => {
    app = await launchApp();
    target = path.join(app.home, "reached.txt");
    const page = (script) => `<!doctype html><html><body><script>${script}</script></body></html>`;
    pages = await servePages({ "/frame.html": page(attackScript(target)), "/top.html": page(attackScript(target)) });
  });
  after(async () => {
    await app?.close();
    await pages?.close();
  });

  it("framed in the app page: no interface, no handler, no way into the top document", async () => {
    const probe = await app.driver.executeAsyncScript(
      `const [src, done] = arguments;
       window.addEventListener("message", (event) => done(JSON.parse(event.data)));
       const frame = document.createElement("iframe");
       frame.src = src;
       document.body.appendChild(frame);`,
      `${pages.origin}/frame.html`,
    );
    assert.deepEqual(probe, { ...refused, topShell: "blocked", topDispatch: "blocked" });
    // The app page's own interface still answers. The program answers
    // commands in the order they come, so once this one is answered, a call
    // of the frame's that got through would have been carried out and
    // answered too: the frame, asked again, would count it.
    assert.deepEqual(await app.invoke("plugin:app|version", {}), { ok: true, value: "1.6.0" });
    assert.equal(fs.existsSync(target), false, "a call from the frame reached the command table");
    const again = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       window.addEventListener("message", (event) => done(JSON.parse(event.data)), { once: true });
       document.querySelector("iframe").contentWindow.postMessage("again", "*");`,
    );
    assert.deepEqual(again, probe);
  });

  it("never shown in the window itself: the window stays on the app page", async () => {
    await openAppPage(app.driver);
    await app.run("window.__stayed = true;");
    // Answers once the window has refused the page.
    await app.driver.get(`${pages.origin}/top.html`);
    assert.equal(await app.driver.getCurrentUrl(), APP_INDEX);
    assert.deepEqual(await app.run("return [window.__stayed, window.__probe ?? null]"), [true, null]);

    // Commands are carried out in the order they come: once the app page's
    // is answered, a write of the foreign page's would have been done.
    assert.deepEqual(await app.invoke("plugin:app|version", {}), { ok: true, value: "1.6.0" });
    assert.equal(fs.existsSync(target), false, "a call from the foreign page reached the command table");
  });
});
