// What the window does for the page that a web view does unasked: new
// windows go to the system's browser, the microphone and the screen reach the
// app's own page only, script dialogs carry the program's name, and a page
// process that dies is replaced.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import webdriver from "selenium-webdriver";

import { appProcessIds, pageProcessIds } from "../lib/app_process.js";
import { makeFakeBrowser } from "../lib/fake_browser.js";
import { APP_INDEX, launchApp, openAppPage, signInWindow } from "../lib/harness.js";
import { servePages } from "../lib/pages.js";
import { waitUntil } from "../lib/processes.js";
import { byText, findVisible } from "../lib/ui.js";

const { By, until } = webdriver;
const SCENE_PAGE = "quenro://app/northwind-labs/spring-launch";
const JOB_PAGE = `${SCENE_PAGE}?job=job_announce`;
const TRANSCRIPT = "Please summarise the open issues for the launch.";
const shots = process.env.QUENRO_E2E_SHOTS;

async function screenshot(app, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  fs.writeFileSync(path.join(shots, `${name}.png`), Buffer.from(await app.driver.takeScreenshot(), "base64"));
}

// Every capture track the page is given, so the test can see each one stopped.
const WATCH_TRACKS = `
  if (!window.__tracks) {
    window.__tracks = [];
    const devices = navigator.mediaDevices;
    for (const name of ["getUserMedia", "getDisplayMedia"]) {
      const ask = devices[name].bind(devices);
      devices[name] = async (constraints) => {
        const stream = await ask(constraints);
        for (const track of stream.getTracks()) window.__tracks.push({ from: name, track });
        return stream;
      };
    }
  }`;
const trackStates = `return window.__tracks.map(({ from, track }) => from + " " + track.kind + " " + track.readyState)`;

describe("the view's policies", () => {
  let app;
  let browser;
  let pages;
  let folder;
  let dialogs;
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "quenro-e2e-policies-"));
    dialogs = path.join(folder, "dialogs");
    browser = makeFakeBrowser();
    app = await launchApp({
      service: true,
      env: { ...browser.env, QUENRO_TEST_DIALOG_MARKER: dialogs, QUENRO_TEST_MOCK_CAPTURE_DEVICES: "1" },
    });
    await signInWindow(app);
    const page = (body) => `<!doctype html><html><body>${body}</body></html>`;
    pages = await servePages({
      "/asks.html": page(`<script>
        navigator.mediaDevices.getUserMedia({ audio: true }).then(
          (stream) => { stream.getTracks().forEach((t) => t.stop()); parent.postMessage("granted", "*"); },
          (error) => parent.postMessage("refused: " + error.name, "*"));
      </script>`),
    });
  });
  after(async () => {
    await app?.close();
    await pages?.close();
    browser?.remove();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  // The opener's log holds the user's token in the sign-in address; only its
  // shape goes into a failure message.
  const opened = () => browser.addresses().map((address) => address.replace(/token=[^&]*/, "token=…"));
  async function waitForOpened(count, what) {
    await waitUntil(() => browser.addresses().length >= count, 20000, what).catch((error) => {
      throw new Error(`${error.message}; opened: ${JSON.stringify(opened())}`);
    });
  }

  it("hands what the page opens in a new window to the system's browser and stays on the page", async () => {
    await openAppPage(app.driver, SCENE_PAGE);
    // Refused: neither a web, mail nor telephone address.
    await app.run(`window.open("file:///etc/passwd", "_blank"); window.open("javascript:alert(1)", "_blank"); window.open("", "_blank");`);
    await app.run(`window.open("https://example.com/docs?x=1", "_blank", "noopener,noreferrer");`);
    await waitForOpened(1, "window.open reaching the browser");
    await app.run(`window.open("mailto:ada@example.com"); window.open("tel:+15550100", "_blank");`);
    await waitForOpened(3, "mail and telephone addresses reaching the browser");
    assert.deepEqual(opened(), ["https://example.com/docs?x=1", "mailto:ada@example.com", "tel:+15550100"]);
    assert.equal(await app.driver.getCurrentUrl(), SCENE_PAGE);
    assert.deepEqual((await app.driver.getAllWindowHandles()).length, 1);
  });

  it("hands a framed page's new-window link to the system's browser", async () => {
    const before = browser.addresses().length;
    await openAppPage(app.driver, JOB_PAGE);
    const frame = await findVisible(app.driver, By.css("iframe.job-frame.loaded"), 30000);
    await app.driver.switchTo().frame(frame);
    const link = await findVisible(app.driver, By.css("a.file"));
    assert.equal(await link.getAttribute("target"), "_blank");
    await app.driver.executeScript("arguments[0].click()", link);
    await app.driver.switchTo().defaultContent();
    await waitForOpened(before + 1, "the job page's file link reaching the browser");
    assert.equal(opened().at(-1), "https://files.example.com/northwind/style-guide.pdf");
    assert.equal(await app.driver.getCurrentUrl(), JOB_PAGE);
  });

  it("connects an integration through the system's browser", async () => {
    const { driver } = app;
    const before = browser.addresses().length;
    await openAppPage(driver, `${SCENE_PAGE}?add=1`);
    const click = (locator) => findVisible(driver, locator, 20000).then((element) => driver.executeScript("arguments[0].click()", element));
    await click(By.xpath(`//*[contains(@class, "ab-provider-tile")][.//*[normalize-space()="Figma"]]`));
    await click(By.xpath(`//button[starts-with(normalize-space(), "Connect Figma")]`));
    await click(byText("Connect Figma", "button"));
    await waitForOpened(before + 1, "the sign-in address reaching the browser");
    const address = new URL(browser.addresses().at(-1));
    assert.deepEqual([address.pathname, [...address.searchParams.keys()]], ["/auth/figma", ["orgId", "token", "client"]]);
    assert.equal(address.origin, app.service.url);
    // The browser signed in; the sheet sees the connection at its next reload.
    await findVisible(driver, By.xpath(`//*[contains(@class, "ab-item-row")][contains(., "Brand refresh")]`), 20000);
    await screenshot(app, "connect-flow");
    assert.equal(await driver.getCurrentUrl(), `${SCENE_PAGE}?add=1`);
  });

  it("titles script dialogs with the program's name", async () => {
    await app.run(`setTimeout(() => alert("Saved."), 0)`);
    const box = await app.driver.wait(until.alertIsPresent(), 20000, "no alert");
    assert.equal(await box.getText(), "Saved.");
    const shown = fs.readFileSync(dialogs, "utf8").split("\n").filter((line) => line.startsWith("label: "));
    await box.accept();
    assert.ok(shown.includes("label: Quenro"), JSON.stringify(shown));
    assert.ok(!shown.some((line) => line.includes("JavaScript")), JSON.stringify(shown));
  });

  it("records voice in the composer, transcribes it and stops the microphone", async () => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    const mic = await findVisible(driver, By.css(".scene-composer .composer-mic"), 20000);
    await app.run(WATCH_TRACKS);
    await driver.executeScript("arguments[0].click()", mic);
    await waitUntil(async () => (await mic.getAttribute("class")).includes("recording"), 15000, "voice recording").catch(async (error) => {
      const alert = await app.run(`return document.querySelector(".scene-composer .composer-voice-error")?.textContent ?? null`);
      throw new Error(`${error.message}; error line: ${alert}`);
    });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await driver.executeScript("arguments[0].click()", mic);
    const field = await findVisible(driver, By.css(".scene-composer textarea.composer-input"));
    await waitUntil(async () => (await field.getAttribute("value")) === TRANSCRIPT, 20000, "the transcript in the text field");
    assert.deepEqual(await app.run(trackStates), ["getUserMedia audio ended"]);
  });

  it("records the screen with voice, stages the file and stops every track", async () => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    await app.run(WATCH_TRACKS);
    const button = await findVisible(driver, By.css(".scene-composer .composer-screen"), 20000);
    await driver.executeScript("arguments[0].click()", button);
    await waitUntil(async () => (await button.getAttribute("class")).includes("recording"), 15000, "screen recording").catch(async (error) => {
      const alert = await app.run(`return [...document.querySelectorAll(".scene-composer .composer-voice-error")].map((e) => e.textContent)`);
      throw new Error(`${error.message}; error lines: ${JSON.stringify(alert)}`);
    });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await driver.executeScript("arguments[0].click()", button);
    const chip = await findVisible(driver, By.css(".scene-composer .composer-staged .staged"), 20000);
    assert.match(await chip.getText(), /screen-\d{4}-\d\d-\d\dT[\d-]+\.(webm|mp4)/);
    await waitUntil(async () => !(await chip.getText()).includes("%") && !(await chip.getText()).includes("…"), 20000, "the upload's end");
    assert.equal((await chip.getAttribute("class")).includes("fail"), false, await chip.getText());
    const states = await app.run(trackStates);
    assert.ok(states.length >= 2, JSON.stringify(states));
    assert.ok(states.every((state) => state.endsWith(" ended")), JSON.stringify(states));
  });

  it("refuses capture to framed pages of another origin and the camera to the app", async () => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    const framed = await driver.executeAsyncScript(
      `const [src, done] = arguments;
       window.addEventListener("message", (event) => done(String(event.data)), { once: true });
       const frame = document.createElement("iframe");
       frame.src = src;
       document.body.appendChild(frame);`,
      `${pages.origin}/asks.html`,
    );
    assert.equal(framed, "refused: NotAllowedError");
    const camera = await driver.executeAsyncScript(
      `const done = arguments[0];
       navigator.mediaDevices.getUserMedia({ video: true }).then(
         (stream) => { stream.getTracks().forEach((t) => t.stop()); done("granted"); },
         (error) => done("refused: " + error.name));`,
    );
    assert.equal(camera, "refused: NotAllowedError");
  });

  it("replaces a page process that dies, and says so when it dies again at once", async () => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    const [pid] = appProcessIds(app.home);
    const first = pageProcessIds(pid);
    assert.equal(first.length, 1, `page processes: ${first}`);
    process.kill(first[0], "SIGKILL");
    const killedAt = Date.now();
    let drawn = false;
    await waitUntil(async () => {
      const now = pageProcessIds(pid);
      if (now.length !== 1 || now[0] === first[0]) return false;
      drawn = await app.run(`return !!document.querySelector(".scene-pane-title, .world-list, main")`);
      return drawn;
    }, 20000, "a new page process drawing the app");
    const took = Date.now() - killedAt;
    assert.ok(took < 10000, `the app came back after ${took} ms`);
    await screenshot(app, "after-kill");
    assert.match(app.output(), /\[window\] the page process crashed; loading the app page again\n/);
    // Still signed in.
    assert.notEqual(await app.run(`return localStorage.getItem("quenro.token")`), null);

    // Dead again straight away: a plain page with a way back, not a loop.
    process.kill(pageProcessIds(pid)[0], "SIGKILL");
    await findVisible(driver, byText("Try again", "button"), 20000);
    await findVisible(driver, byText("Quenro stopped working", "h1"));
    await screenshot(app, "failure-page");
    await driver.executeScript("arguments[0].click()", await driver.findElement(byText("Try again", "button")));
    await waitUntil(async () => (await driver.getCurrentUrl()) === APP_INDEX, 20000, "the app page after trying again");
  });
});
