// Where the window may go: it stays on the app's origin whatever the page or
// its frames navigate to, a web, mail or telephone address that the user
// clicked goes to the system's browser instead, and one click opens one
// address there at most.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { makeFakeBrowser } from "../lib/fake_browser.js";
import webdriver from "selenium-webdriver";

import { launchApp, openAppPage, signInWindow } from "../lib/harness.js";
import { servePages } from "../lib/pages.js";
import { freePort, waitUntil } from "../lib/processes.js";
import { findVisible } from "../lib/ui.js";
import { clickElement, grabScreen } from "../lib/x_screen.js";

const { By } = webdriver;
const shots = process.env.QUENRO_E2E_SHOTS;
const SCENE_PAGE = "quenro://app/northwind-labs/spring-launch";

describe("where the window goes", () => {
  let app;
  let browser;
  let outside;
  // Per held request: whether the window has let go of it.
  const held = new Map();
  before(async () => {
    browser = makeFakeBrowser();
    outside = await servePages({
      // A page whose answer never ends: a window that follows it keeps the
      // connection, one that refuses it drops the connection at once.
      "/held.html": (request, response) => {
        const name = new URL(request.url, "http://x").searchParams.get("case");
        held.set(name, false);
        request.socket.on("close", () => held.set(name, true));
        response.writeHead(200, { "content-type": "text/html; charset=utf-8", "x-content-type-options": "nosniff" });
        // Past what the engine reads to tell the content's type, so that the
        // answer reaches the window's decision.
        response.write(`<!doctype html><title>outside</title><p>${name}<!--${" ".repeat(4096)}-->`);
      },
      "/page.html": "<!doctype html><title>outside</title><p>an outside page",
      // Framed in the app with leave to navigate the window.
      "/top.html": `<!doctype html><script>top.location.href = new URL("/held.html?case=frame", location.href).href;</script>`,
      // A widget's framed page that asks for a hundred windows in one click.
      "/flood.html": `<!doctype html><body style="margin:0"><button style="width:100vw;height:100vh"
        onclick="for (let i = 0; i < 100; i++) window.open(new window.URL('/page.html?flood=' + i, location.href).href, '_blank')">Open</button>`,
    });
    app = await launchApp({ service: true, env: browser.env });
    await signInWindow(app);
    await openAppPage(app.driver, SCENE_PAGE);
  });
  after(async () => {
    await app?.close();
    await outside?.close();
    browser?.remove();
  });

  const opened = () => browser.addresses();
  // A mark on the app page's document: still there means the same page,
  // never left.
  let page;
  async function markPage() {
    page = await app.driver.getCurrentUrl();
    await app.run(`window.__stayed = true;`);
  }
  async function assertStayed(what) {
    assert.equal(await app.driver.getCurrentUrl(), page, what);
    assert.equal(await app.run("return window.__stayed === true && typeof window.__QUENRO_SHELL__"), "object", what);
  }
  async function addToPage(html) {
    return app.run(
      `const holder = document.createElement("div");
       holder.style.cssText = "position: fixed; left: 30%; top: 30%; z-index: 100000; background: #fff; padding: 8px;";
       holder.innerHTML = arguments[0];
       document.body.appendChild(holder);
       return holder.firstElementChild;`,
      html,
    );
  }

  it("opens one address for one click, however often a framed page asks", async () => {
    await markPage();
    const frame = await addToPage(`<iframe sandbox="allow-scripts allow-popups" src="${outside.origin}/flood.html" style="width: 200px; height: 80px; border: 0"></iframe>`);
    await app.driver.switchTo().frame(frame);
    await waitUntil(async () => (await app.run("return document.readyState")) === "complete", 20000, "the framed page");
    await app.driver.switchTo().defaultContent();
    await clickElement(app, frame);
    await waitUntil(() => opened().length >= 1, 20000, "the first window reaching the browser");
    // Then one more click, on the app's own page: once its address is
    // there, every launch the first click made has happened.
    const marker = await addToPage(`<button onclick="window.open('https://example.com/marker', '_blank')">Marker</button>`);
    await clickElement(app, marker);
    await waitUntil(() => opened().includes("https://example.com/marker"), 20000, "the marker reaching the browser");
    assert.deepEqual(opened(), [`${outside.origin}/page.html?flood=0`, "https://example.com/marker"]);
    await assertStayed("after the flood");
  });

  // Each way the page or a frame takes the window elsewhere without the
  // user: the window drops what it was sent, and the page stays.
  const dropped = [
    ["a script of the page", "href", (url) => `location.href = ${JSON.stringify(url)};`],
    [
      "a form of the page",
      "form",
      (url) => `const form = document.createElement("form"); form.method = "get";
        form.action = ${JSON.stringify(url.split("?")[0])};
        form.innerHTML = '<input name="case" value="form">'; document.body.appendChild(form); form.submit();`,
    ],
    [
      "a framed page of another origin allowed to navigate the window",
      "frame",
      () => `const frame = document.createElement("iframe"); frame.sandbox = "allow-scripts allow-top-navigation";
        frame.src = ${JSON.stringify(`${outside.origin}/top.html`)}; document.body.appendChild(frame);`,
    ],
  ];
  for (const [who, name, script] of dropped) {
    it(`does not follow ${who} to another origin`, async () => {
      await markPage();
      await app.run(script(`${outside.origin}/held.html?case=${name}`));
      await waitUntil(() => held.get(name) === true, 20000, `the window letting go of the ${name} navigation`);
      await assertStayed(name);
      assert.equal(opened().some((address) => address.includes(`case=${name}`)), false);
    });
  }

  it("brings the app back when the page blanks itself", async () => {
    await markPage();
    await app.run(`location.href = "about:blank";`);
    await waitUntil(
      async () =>
        (await app.driver.getCurrentUrl()).startsWith("quenro://app/") &&
        (await app.run("return window.__stayed !== true && document.readyState")) === "complete",
      20000,
      "the app page again",
    );
    await app.printed(/\[window\] the page left the app's origin; loading the app page again\n/, "the reload's line");
    // Signed in still: the app goes on to the last scene by itself.
    await findVisible(app.driver, By.css(".scene-pane-title"), 30000);
    assert.equal(await app.driver.getCurrentUrl(), SCENE_PAGE);
  });

  // A plain link (no new window) that the user clicks, to each kind of
  // address the browser takes: the browser opens it, the window stays.
  it("hands a clicked link to another origin to the system's browser and stays on the page", async () => {
    const closedPort = await freePort();
    const links = [
      [`${outside.origin}/page.html?clicked=1`, "an answered web address"],
      [`http://127.0.0.1:${closedPort}/nobody-answers`, "a web address nobody answers"],
      ["mailto:ada@example.com", "a mail address"],
    ];
    for (const [address, what] of links) {
      await markPage();
      const before = opened().length;
      const link = await addToPage(`<a href="${address}" style="font-size: 24px">Outside: ${what}</a>`);
      await clickElement(app, link);
      await waitUntil(() => opened().length > before, 20000, `${what} reaching the browser`);
      assert.deepEqual(opened().slice(before), [address], what);
      await assertStayed(what);
      if (what === "an answered web address" && shots) {
        // The screen as drawn, once it shows the link's white box.
        let shot;
        const white = () => {
          let count = 0;
          for (let y = 0; y < shot.height; y += 4) for (let x = 0; x < shot.width; x += 4) if (shot.pixel(x, y).every((c) => c > 245)) count++;
          return count;
        };
        await waitUntil(() => ((shot = grabScreen(app)), white() > 100), 20000, "the page drawn");
        fs.mkdirSync(shots, { recursive: true });
        fs.writeFileSync(path.join(shots, "app-after-outside-link.png"), shot.png());
      }
      await app.run(`arguments[0].parentElement.remove()`, link);
    }
  });
});
