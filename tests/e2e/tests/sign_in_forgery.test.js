// Any page shown in the app's window can reach the sign-in's loopback
// listener while it waits: a fetch or a frame of such a page must not sign
// the app in to an account of the page's choosing. The browser's own return
// (here without fetch metadata, as curl and older browsers send it) still does.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { launchApp } from "../lib/harness.js";
import { portIsFree } from "../lib/built_in_service.js";
import { waitUntil } from "../lib/processes.js";

const CALLBACK_PORT = 19285;

function plainGet(address) {
  return new Promise((resolve, reject) => {
    http.get(address, (answer) => {
      let body = "";
      answer.on("data", (chunk) => (body += chunk));
      answer.on("end", () => resolve({ status: answer.statusCode, body }));
    }).on("error", reject);
  });
}

const callbackPortBusy = !(await portIsFree(CALLBACK_PORT));

describe("sign-in callback from a page", { skip: callbackPortBusy && `127.0.0.1:${CALLBACK_PORT} is in use by another program` }, () => {
  let app;
  let browserDir;
  before(async () => {
    // A default browser that only notes the address it was given.
    browserDir = fs.mkdtempSync(path.join(os.tmpdir(), "quenro-e2e-browser-"));
    fs.writeFileSync(path.join(browserDir, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${browserDir}/addresses'\n`, { mode: 0o755 });
    app = await launchApp({ env: { PATH: `${browserDir}:${process.env.PATH}` } });
  });
  after(async () => {
    await app?.close();
    if (browserDir) fs.rmSync(browserDir, { recursive: true, force: true });
  });

  it("refuses a fetch and a frame of the page and takes the browser's return", async () => {
    await app.run(`
      window.__signIn = window.__QUENRO_SHELL__.invoke("oauth_login", { server: "http://127.0.0.1:9", provider: "github" })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));`);
    await waitUntil(() => fs.existsSync(path.join(browserDir, "addresses")), 15000, "the browser to be opened");

    const forged = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const listener = "http://127.0.0.1:${CALLBACK_PORT}";
      const fetched = fetch(listener + "/x?token=EVIL", { mode: "no-cors" }).then(() => "answered", () => "failed");
      const framed = new Promise((resolve) => {
        const frame = document.createElement("iframe");
        frame.onload = () => resolve("loaded");
        frame.src = listener + "/?token=EVIL2";
        document.body.appendChild(frame);
      });
      let settled = false;
      window.__signIn.then(() => (settled = true));
      Promise.all([fetched, framed]).then(([fetch, frame]) => done({ fetch, frame, settled }));`);
    assert.equal(forged.fetch, "answered");
    assert.equal(forged.frame, "loaded");
    assert.equal(forged.settled, false, "the sign-in ended on a page's request");
    // The listener has answered both and takes one return per sign-in: had it
    // taken either, the browser's return below would find no listener, and
    // the sign-in would have answered the page's token.

    const page = await plainGet(`http://127.0.0.1:${CALLBACK_PORT}/callback?token=real-token`);
    assert.equal(page.status, 200);
    assert.match(page.body, /Signed in to Quenro/);
    const result = await app.driver.executeAsyncScript(`window.__signIn.then(arguments[0]);`);
    assert.deepEqual(result, { ok: true, value: "real-token" });
  });
});
