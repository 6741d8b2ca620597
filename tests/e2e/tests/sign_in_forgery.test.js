// What reaches the sign-in's loopback listener while it waits. Any page shown
// in the app's window can reach it: a fetch or a frame of such a page must not
// sign the app in to an account of the page's choosing. The browser's own
// return is taken however it comes: without fetch metadata (as curl and
// older browsers send it), and from Chromium as a POST (the service's last
// redirect a 307 or 308 after a form post) or with a full cookie jar.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { chromium } from "playwright-core";

import { launchApp } from "../lib/harness.js";
import { portIsFree } from "../lib/built_in_service.js";
import { servePages } from "../lib/pages.js";
import { waitUntil } from "../lib/processes.js";

const CALLBACK_PORT = 19285;
const LISTENER = `http://127.0.0.1:${CALLBACK_PORT}`;

function plainGet(address) {
  return new Promise((resolve, reject) => {
    http.get(address, (answer) => {
      let body = "";
      answer.on("data", (chunk) => (body += chunk));
      answer.on("end", () => resolve({ status: answer.statusCode, body }));
    }).on("error", reject);
  });
}

// The service's last step, as some providers' pages end: a form that the
// browser posts, answered with a redirect to the listener with the token.
const signInPages = {
  "/form": (request, response) => {
    const query = new URL(request.url, "http://127.0.0.1").searchParams;
    const field = (name) => `<input type="hidden" name="${name}" value="${query.get(name)}">`;
    response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
    response.end(`<!doctype html><title>Provider</title>
      <form method="post" action="/return">${field("status")}${field("token")}<button>Continue</button></form>`);
  },
  "/return": (request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const form = new URLSearchParams(body);
      const location = `${LISTENER}/callback?token=${encodeURIComponent(form.get("token"))}`;
      response.writeHead(Number(form.get("status")), { location }).end();
    });
  },
};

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

  const browserOpenings = () => {
    const file = path.join(browserDir, "addresses");
    return fs.existsSync(file) ? fs.readFileSync(file, "utf8").split("\n").filter(Boolean).length : 0;
  };
  // Starts a sign-in from the page; it waits once it has opened the browser.
  const startSignIn = async () => {
    const before = browserOpenings();
    await app.run(`
      window.__signIn = window.__QUENRO_SHELL__.invoke("oauth_login", { server: "http://127.0.0.1:9", provider: "github" })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));`);
    await waitUntil(() => browserOpenings() > before, 15000, "the browser to be opened");
  };
  const signInResult = () => app.driver.executeAsyncScript(`window.__signIn.then(arguments[0]);`);

  it("refuses a fetch and a frame of the page and takes the browser's return", async () => {
    await startSignIn();
    const forged = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const listener = "${LISTENER}";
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

    const page = await plainGet(`${LISTENER}/callback?token=real-token`);
    assert.equal(page.status, 200);
    assert.match(page.body, /Signed in to Quenro/);
    assert.deepEqual(await signInResult(), { ok: true, value: "real-token" });
  });

  it("takes Chromium's return after a form post, whatever the redirect and however many cookies", async () => {
    const pages = await servePages(signInPages);
    const chromiumBrowser = await chromium.launch({
      executablePath: "/usr/bin/chromium",
      headless: true,
      timeout: 20000,
      args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
    });
    try {
      // Cookies that other programs on 127.0.0.1 set, past the 64 KiB that a
      // head could once have; their path keeps them off the provider's page.
      const cookieJar = Array.from({ length: 20 }, (_, i) => ({
        name: `jar${i}`,
        value: "v".repeat(4000),
        domain: "127.0.0.1",
        path: "/callback",
      }));
      const cases = [
        { status: 307, method: "POST", cookies: [] },
        { status: 308, method: "POST", cookies: [] },
        { status: 302, method: "GET", cookies: cookieJar },
        { status: 307, method: "POST", cookies: cookieJar },
      ];
      for (const [i, c] of cases.entries()) {
        const name = `${c.status} with ${c.cookies.length} cookies`;
        const token = `chromium-${c.status}-${i}`;
        await startSignIn();
        const context = await chromiumBrowser.newContext();
        try {
          await context.addCookies(c.cookies);
          const page = await context.newPage();
          await page.goto(`${pages.origin}/form?status=${c.status}&token=${token}`);
          const [answer] = await Promise.all([
            page.waitForResponse((response) => response.url().startsWith(LISTENER), { timeout: 15000 }),
            page.getByRole("button", { name: "Continue" }).click(),
          ]);
          // Chromium sent what this case is about.
          const sent = answer.request();
          assert.equal(sent.method(), c.method, name);
          const cookieHeader = (await sent.allHeaders()).cookie ?? "";
          assert.ok(cookieHeader.length >= c.cookies.length * 4000, `${name}: ${cookieHeader.length} bytes of cookies sent`);

          assert.equal(answer.status(), 200, `${name}: ${await answer.text()}`);
          await page.getByRole("heading", { name: "✓ Signed in to Quenro" }).waitFor({ timeout: 10000 });
          assert.deepEqual(await signInResult(), { ok: true, value: token }, name);
        } finally {
          await context.close();
        }
      }
    } finally {
      await chromiumBrowser.close();
      await pages.close();
    }
  });
});
