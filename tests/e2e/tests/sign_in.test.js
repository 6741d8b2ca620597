// Browser sign-in from the login page in the real window: the program opens
// the system browser (here a stand-in that follows redirects) on the
// service's sign-in page, which sends it back to the program's loopback
// listener with a token or an error.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { launchApp } from "../lib/harness.js";
import { portIsFree } from "../lib/built_in_service.js";
import { waitUntil } from "../lib/processes.js";
import { makeFakeBrowser } from "../lib/fake_browser.js";
import { clickButton, typeInto, waitForText } from "../lib/ui.js";

const CALLBACK_PORT = 19285;

const callbackPortBusy = !(await portIsFree(CALLBACK_PORT));

describe("browser sign-in", { skip: callbackPortBusy && `127.0.0.1:${CALLBACK_PORT} is in use by another program` }, () => {
  let app;
  let browser;
  before(async () => {
    browser = makeFakeBrowser();
    app = await launchApp({ service: true, env: browser.env });
    // Point the login page at this run's service, as a user would.
    await clickButton(app.driver, "Self-hosted? Change server");
    await typeInto(app.driver, "Server URL", app.service.url);
  });
  after(async () => {
    await app?.close();
    browser?.remove();
  });

  const storedToken = () => app.run(`return localStorage.getItem("quenro.token")`);

  it("shows the service's refusal on the login page and stores no token", async () => {
    const refusal = "Access denied: <account> & 100% \"blocked\"";
    const scripted = await fetch(`${app.service.url}/__test/sign-in-failure`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ error: refusal }),
    });
    assert.equal(scripted.status, 200);

    await clickButton(app.driver, "Continue with GitHub");
    const shown = await app.driver.wait(
      async () => {
        const alerts = await app.driver.findElements({ css: ".login-error" });
        return alerts.length ? alerts[0].getText() : null;
      },
      20000,
      "no error shown on the login page",
    );
    assert.equal(shown, refusal);
    assert.deepEqual(browser.addresses(), [`${app.service.url}/auth/github?client=desktop`]);
    // The browser got the failure page, the text escaped, not as markup.
    // The login page hears of the refusal before the browser has the whole page.
    let page;
    await waitUntil(() => (page = browser.lastPage()) !== null, 20000, "the browser's last page");
    assert.match(page, /Authentication Failed/);
    assert.ok(page.includes("Access denied: &lt;account&gt; &amp; 100% &quot;blocked&quot;"), page);
    assert.equal(await storedToken(), null);
    assert.equal(await app.run(`return localStorage.getItem("quenro.server")`), app.service.url);
  });

  it("signs in through the browser and shows the signed-in app", async () => {
    browser.forgetPage();
    // The buttons are enabled again after the refusal, and the port is free
    // again for a second sign-in.
    await clickButton(app.driver, "Continue with Google");
    // The window starts at the page's own address; signed in, the app moves
    // on to the first world's first scene like from the root.
    await waitUntil(
      async () => /^\/northwind-labs\/[\w-]+$/.test(await app.run("return location.pathname")),
      20000,
      "the first world's first scene",
    );
    await waitForText(app.driver, "Spring launch", 10000);

    assert.deepEqual(browser.addresses().slice(1), [`${app.service.url}/auth/google/signin?client=desktop`]);
    await waitUntil(() => browser.lastPage() !== null, 20000, "the browser's last page");
    assert.match(browser.lastPage(), /Signed in to Quenro/);
    const token = await storedToken();
    assert.ok(typeof token === "string" && token.length > 0, "no token stored under quenro.token");
    // The stored token is the service's own: it names the signed-in user.
    const me = await fetch(`${app.service.url}/auth/me`, { headers: { authorization: `Bearer ${token}` } });
    assert.equal(me.status, 200);
    assert.equal((await me.json()).email, "ada@example.com");
  });
});
