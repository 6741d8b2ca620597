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

import { appProcessIds, pageProcessIds, processStat } from "../lib/app_process.js";
import { makeFakeBrowser } from "../lib/fake_browser.js";
import { launchApp, openAppPage, signInWindow } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";
import { byText, findVisible } from "../lib/ui.js";
import { clickElement, clickPagePoint, clickScreen, cursorAt, grabScreen, steadyBox } from "../lib/x_screen.js";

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
// It watches the prototype: the engine drops the object behind
// navigator.mediaDevices, and whatever was set on it, once nothing refers to it.
const WATCH_TRACKS = `
  if (!window.__tracks) {
    window.__tracks = [];
    const devices = MediaDevices.prototype;
    for (const name of ["getUserMedia", "getDisplayMedia"]) {
      const ask = devices[name];
      devices[name] = async function (constraints) {
        const stream = await ask.call(this, constraints);
        for (const track of stream.getTracks()) window.__tracks.push({ from: name, track });
        return stream;
      };
    }
  }`;
const trackStates = `return window.__tracks.map(({ from, track }) => from + " " + track.kind + " " + track.readyState)`;
// For a failure message: whether both functions are still the watcher's, and
// which document this is.
const WATCHER_STATE = `return ["getUserMedia", "getDisplayMedia"].map((name) => String(navigator.mediaDevices[name]).includes("__tracks")).join() + " " + document.readyState + " " + performance.timeOrigin`;

describe("the view's policies", () => {
  let app;
  let browser;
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
  });
  after(async () => {
    await app?.close();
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

  // A new window needs the user's own click: each real click on this button
  // opens the next address.
  async function opensOnClick(addresses) {
    const button = await app.run(
      `const queue = arguments[0];
       const button = document.createElement("button");
       button.textContent = "Open";
       button.style.cssText = "position: fixed; left: 40%; top: 40%; z-index: 100000; width: 120px; height: 40px;";
       button.addEventListener("click", () => { const [url, features] = queue.shift(); window.open(url, "_blank", features); });
       document.body.appendChild(button);
       window.__opensLeft = () => queue.length;
       return button;`,
      addresses,
    );
    for (let left = addresses.length; left > 0; left--) {
      await clickElement(app, button);
      await waitUntil(async () => (await app.run("return window.__opensLeft()")) === left - 1, 10000, "the click reaching the page");
    }
  }

  it("hands what the page opens in a new window to the system's browser and stays on the page", async () => {
    await openAppPage(app.driver, SCENE_PAGE);
    await opensOnClick([
      // Refused: neither a web, mail nor telephone address.
      ["file:///etc/passwd"],
      ["javascript:alert(1)"],
      [""],
      ["https://example.com/docs?x=1", "noopener,noreferrer"],
      ["mailto:ada@example.com"],
      ["tel:+15550100"],
    ]);
    await waitForOpened(3, "the web, mail and telephone addresses reaching the browser");
    assert.deepEqual(opened(), ["https://example.com/docs?x=1", "mailto:ada@example.com", "tel:+15550100"]);
    assert.equal(await app.driver.getCurrentUrl(), SCENE_PAGE);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
  });

  it("hands a framed page's new-window link to the system's browser", async () => {
    const { driver } = app;
    const before = browser.addresses().length;
    await openAppPage(driver, JOB_PAGE);
    const frame = await findVisible(driver, By.css("iframe.job-frame.loaded"), 30000);
    await driver.switchTo().frame(frame);
    const link = await findVisible(driver, By.css("a.file"));
    assert.equal(await link.getAttribute("target"), "_blank");
    const [linkLeft, linkTop, linkWidth, linkHeight] = await steadyBox(app, link, { center: true });
    await driver.switchTo().defaultContent();
    // Where the frame is once the sheet around it has come to rest.
    const [frameLeft, frameTop] = await steadyBox(app, frame);
    await clickPagePoint(app, frameLeft + linkLeft + linkWidth / 2, frameTop + linkTop + linkHeight / 2);
    await waitForOpened(before + 1, "the job page's file link reaching the browser");
    assert.equal(opened().at(-1), "https://files.example.com/northwind/style-guide.pdf");
    assert.equal(await driver.getCurrentUrl(), JOB_PAGE);
  });

  it("connects an integration through the system's browser", async () => {
    const { driver } = app;
    const before = browser.addresses().length;
    await openAppPage(driver, `${SCENE_PAGE}?add=1`);
    const click = (locator) => findVisible(driver, locator, 20000).then((element) => driver.executeScript("arguments[0].click()", element));
    await click(By.xpath(`//*[contains(@class, "ab-provider-tile")][.//*[normalize-space()="Figma"]]`));
    await click(By.xpath(`//button[contains(normalize-space(), "Connect Figma")]`));
    await clickElement(app, await findVisible(driver, byText("Connect Figma", "button"), 20000));
    await waitForOpened(before + 1, "the sign-in address reaching the browser");
    const address = new URL(browser.addresses().at(-1));
    assert.deepEqual([address.origin, address.pathname, [...address.searchParams.keys()]], [app.service.url, "/auth/figma", ["orgId", "token", "client"]]);
    // The browser signed in; the sheet sees the connection at its next reload.
    await findVisible(driver, By.xpath(`//*[contains(@class, "ab-item-row")][contains(., "Brand refresh")]`), 20000);
    await screenshot(app, "connect-done");
    assert.equal(await driver.getCurrentUrl(), `${SCENE_PAGE}?add=1`);
  });

  // The title only: the page's own message may say anything, the engine's
  // title words included.
  it("titles script dialogs with the program's name and leaves the message as written", async () => {
    for (const message of ["Saved.", "JavaScript - is needed"]) {
      await app.run(`setTimeout(() => alert(arguments[0]), 0)`, message);
      const box = await app.driver.wait(until.alertIsPresent(), 20000, "no alert");
      let shown;
      try {
        assert.equal(await box.getText(), message);
        const dialogsSeen = fs.existsSync(dialogs) ? fs.readFileSync(dialogs, "utf8").split("dialog\n") : [];
        shown = dialogsSeen.at(-1)?.split("\n").filter((line) => line.startsWith("label: ")) ?? [];
      } finally {
        await box.accept();
      }
      assert.deepEqual(shown.filter((line) => line === "label: Quenro"), ["label: Quenro"], JSON.stringify(shown));
      assert.ok(shown.includes(`label: ${message}`), JSON.stringify(shown));
      assert.ok(!shown.some((line) => line.startsWith("label: JavaScript - quenro:")), JSON.stringify(shown));
    }
  });

  const errorLines = () => app.run(`return [...document.querySelectorAll(".scene-composer .composer-voice-error")].map((line) => line.textContent)`);

  // Whether this engine's recorder writes video at all, asked of the engine
  // itself with a shared screen of its own: WebKitGTK 2.50 puts GStreamer's
  // autovideoflip (1.24 on) in front of every video encoder, so on an older
  // GStreamer a video recording starts and stops but holds no data.
  async function recordsVideo() {
    const button = await app.run(
      `const button = document.createElement("button");
       button.textContent = "Probe";
       button.style.cssText = "position: fixed; left: 40%; top: 40%; z-index: 100000; width: 120px; height: 40px;";
       button.addEventListener("click", async () => {
         button.remove();
         try {
           const stream = await navigator.mediaDevices.getDisplayMedia({ video: true });
           const recorder = new MediaRecorder(stream, MediaRecorder.isTypeSupported("video/webm") ? { mimeType: "video/webm" } : {});
           let size = 0;
           recorder.ondataavailable = (event) => (size += event.data.size);
           const stopped = new Promise((resolve) => (recorder.onstop = resolve));
           recorder.start();
           await new Promise((resolve) => setTimeout(resolve, 1500));
           recorder.stop();
           await stopped;
           stream.getTracks().forEach((track) => track.stop());
           window.__recordsVideo = size > 0;
         } catch (error) {
           window.__recordsVideo = error.name + ": " + error.message;
         }
       });
       document.body.appendChild(button);
       return button;`,
    );
    await clickElement(app, button);
    let answer;
    await waitUntil(async () => (answer = await app.run("return window.__recordsVideo")) != null, 30000, "the engine's video recording");
    assert.equal(typeof answer, "boolean", `the engine records no shared screen: ${answer}`);
    return answer;
  }

  it("records voice in the composer, transcribes it and stops the microphone afterwards", async () => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    const mic = await findVisible(driver, By.css(".scene-composer .composer-mic"), 20000);
    await app.run(WATCH_TRACKS);
    await driver.executeScript("arguments[0].click()", mic);
    await waitUntil(async () => (await mic.getAttribute("class")).includes("recording") || (await errorLines()).length > 0, 15000, "voice recording");
    assert.deepEqual(await errorLines(), []);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await driver.executeScript("arguments[0].click()", mic);
    // The stand-in service answers the transcript only for a recording that holds data.
    const field = await findVisible(driver, By.css(".scene-composer textarea.composer-input"));
    await waitUntil(async () => (await field.getAttribute("value")) === TRANSCRIPT || (await errorLines()).length > 0, 20000, "the transcript in the text field");
    assert.deepEqual(await errorLines(), []);
    assert.equal(await field.getAttribute("value"), TRANSCRIPT);
    await screenshot(app, "voice-transcribed");
    assert.deepEqual(await app.run(trackStates), ["getUserMedia audio ended"], `watcher installed, page state, page start: ${await app.run(WATCHER_STATE)}`);
    // The transcript stays behind as the scene's draft; the later cases want an empty composer.
    await driver.executeScript(
      `Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(arguments[0], "");
       arguments[0].dispatchEvent(new Event("input", { bubbles: true }));`,
      field,
    );
    await waitUntil(async () => (await field.getAttribute("value")) === "", 10000, "the emptied text field");
  });

  it("records the screen with voice, stages what the engine recorded and stops every track afterwards", async () => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    const button = await findVisible(driver, By.css(".scene-composer .composer-screen"), 20000);
    const video = await recordsVideo();
    await app.run(WATCH_TRACKS);
    // Display capture needs the user's own click.
    await clickElement(app, button);
    await waitUntil(async () => (await button.getAttribute("class")).includes("recording") || (await errorLines()).length > 0, 15000, "screen recording");
    assert.deepEqual(await errorLines(), []);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await driver.executeScript("arguments[0].click()", button);
    const chips = () => driver.findElements(By.css(".scene-composer .composer-staged .staged"));
    if (video) {
      const chip = await findVisible(driver, By.css(".scene-composer .composer-staged .staged"), 20000);
      // The name as its tooltip has it: the chip cuts a long one short, and the driver reads no cut text.
      assert.match(await chip.findElement(By.css(".staged-name")).getAttribute("title"), /^screen-\d{4}-\d\d-\d\dT[\d-]+\.(webm|mp4)$/);
      await waitUntil(async () => !/%|…/.test(await chip.getText()), 20000, "the upload's end");
      assert.equal((await chip.getAttribute("class")).includes("fail"), false, await chip.getText());
      await screenshot(app, "screen-staged");
    } else {
      // Nothing recorded: the composer is idle again, stages nothing and shows no error.
      await waitUntil(async () => (await button.getAttribute("title")) === "Record screen + voice", 20000, "the screen recorder idle again");
      assert.deepEqual([(await chips()).length, await errorLines()], [0, []]);
    }
    const states = await app.run(trackStates);
    const seen = `${JSON.stringify(states)}; watcher installed, page state, page start: ${await app.run(WATCHER_STATE)}`;
    assert.ok(states.includes("getDisplayMedia video ended"), seen);
    assert.ok(states.includes("getUserMedia audio ended"), seen);
    assert.ok(states.every((state) => state.endsWith(" ended")), seen);
  });

  // The driver's session ends with the page process it drove, so from the
  // first kill on the window is watched as drawn on the screen, and the
  // page processes as the system lists them.
  let window;
  const inWindow = (shot, test) => {
    let count = 0;
    for (let y = window.y + 40; y < window.y + window.height - 10; y += 6)
      for (let x = window.x + 10; x < window.x + window.width - 10; x += 6) if (test(shot.pixel(x, y))) count++;
    return count;
  };
  const light = (pixel) => pixel.every((c) => c > 200);
  const dark = (pixel) => pixel.every((c) => c < 50);
  const AMBER = [0xf0, 0xa5, 0x00];
  const amber = (pixel) => pixel.every((c, i) => Math.abs(c - AMBER[i]) < 12);
  const programOutput = () => app.output().split("\n").filter((line) => !/WARNING|RemoteInspector|^$/.test(line)).slice(-15).join("\n");
  const programId = () => appProcessIds(app.home)[0];
  const save = (shot, name) => {
    if (!shots) return;
    fs.mkdirSync(shots, { recursive: true });
    fs.writeFileSync(path.join(shots, `${name}.png`), shot.png());
  };

  // A page process still starting holds the engine's id socket, its third
  // argument, which it closes once it has told the program who it is; the
  // number may then hold something else, such as shared memory.
  const idSocket = (pid) => {
    try {
      const number = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0")[3];
      const target = fs.readlinkSync(`/proc/${pid}/fd/${number}`);
      return target.startsWith("socket:") ? target : null;
    } catch {
      return null;
    }
  };
  const stillStarting = (page) => page.socket !== null && idSocket(page.pid) === page.socket;
  // The page process that replaces `old`, looked for closely: a test that
  // ends it while it starts must find it early. The engine may keep another
  // page process at hand, so only one never seen before replaces it.
  const seenPages = new Set();
  async function nextPageProcess(old, what) {
    seenPages.add(old.pid);
    const deadline = Date.now() + 20000;
    while (Date.now() < deadline) {
      const pid = programId();
      assert.ok(pid, `the program ended (${what}); output: ${programOutput()}`);
      const next = pageProcessIds(pid).find((page) => !seenPages.has(page));
      if (next) return { pid: next, socket: idSocket(next) };
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    throw new Error(`no new page process (${what}); output: ${programOutput()}`);
  }
  // Ends `page` as soon as it is seen, still starting: held still first, so
  // that it cannot tell the program anything between the look and the kill.
  function endWhileStarting(page) {
    process.kill(page.pid, "SIGSTOP");
    assert.ok(stillStarting(page), "the page process had started already");
    process.kill(page.pid, "SIGKILL");
  }
  // For a failure message: each page process, its state and its id socket.
  const pageStates = () =>
    pageProcessIds(programId() ?? 0)
      .map((pid) => `${pid} ${processStat(pid)?.state ?? "gone"} ${idSocket(pid) ?? "told"}`)
      .join(", ");
  async function endStarted(page, what) {
    await waitUntil(() => !stillStarting(page), 20000, `${what} started`).catch((error) => {
      throw new Error(`${error.message}; waited on ${page.pid} (${page.socket}); page processes: ${pageStates()}; output: ${programOutput()}`);
    });
    process.kill(page.pid, "SIGKILL");
  }
  async function failurePageShown(what) {
    let shot;
    await waitUntil(() => inWindow((shot = grabScreen(app)), amber) > 20, 20000, what).catch((error) => {
      throw new Error(`${error.message}; output: ${programOutput()}`);
    });
    return shot;
  }
  // "Try again", pressed as a user would, brings the app back.
  async function tryAgain(shot) {
    let sum = [0, 0, 0];
    for (let y = window.y; y < window.y + window.height; y += 2)
      for (let x = window.x; x < window.x + window.width; x += 2) if (amber(shot.pixel(x, y))) sum = [sum[0] + x, sum[1] + y, sum[2] + 1];
    const button = [Math.round(sum[0] / sum[2]), Math.round(sum[1] / sum[2])];
    // The window keeps a dead page's last frame, which after the failure
    // page's own death shows the failure page too, and a press on it is lost:
    // the press waits until a live page gives the button its pointer shape.
    const beside = [window.x + 20, window.y + 20];
    await waitUntil(() => cursorAt(app, ...beside) !== cursorAt(app, ...button), 30000, "the live failure page under the pointer");
    clickScreen(app, ...button);
    await waitUntil(() => {
      shot = grabScreen(app);
      return !amber(shot.pixel(...button)) && inWindow(shot, light) > 50;
    }, 20000, "the app after trying again").catch((error) => {
      save(shot, "after-try-again-failed");
      throw new Error(`${error.message}; program alive: ${appProcessIds(app.home).length}; output: ${programOutput()}`);
    });
  }

  it("replaces a page process that dies, and says so when it dies again at once", async (t) => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    await findVisible(driver, By.css(".scene-pane-title"), 30000);
    window = await driver.manage().window().getRect();
    const MARK = [255, 0, 255];
    const marked = (pixel) => pixel.every((c, i) => Math.abs(c - MARK[i]) < 8);
    // The last frame before the kill, painted over so that a window that
    // keeps it cannot pass for one that draws the app again.
    await app.run(`document.getElementById("root").style.display = "none"; document.documentElement.style.background = "rgb(255, 0, 255)";`);
    await waitUntil(() => inWindow(grabScreen(app), marked) > 1000, 10000, "the marked frame on screen");

    const [first] = pageProcessIds(programId());
    assert.ok(first, "no page process");
    process.kill(first, "SIGKILL");
    const killedAt = Date.now();
    // The app again: no mark left, and the scene's own dark page with its
    // light text, not the light sign-in page.
    let shot;
    await waitUntil(() => {
      shot = grabScreen(app);
      return inWindow(shot, marked) === 0 && inWindow(shot, light) > 50 && inWindow(shot, dark) > inWindow(shot, () => true) / 2;
    // Bounded well inside the 60 s in which a second death counts as "at
    // once"; how quickly it comes back is a figure of the machine (1 to 2 s
    // on a quiet one, 17 s seen on two crowded cores), so it is reported,
    // not asserted.
    }, 40000, "a new page process drawing the app").catch((error) => {
      save(shot, "after-kill-failed");
      throw new Error(`${error.message}; marked ${inWindow(shot, marked)}, light ${inWindow(shot, light)}, dark ${inWindow(shot, dark)}; program alive: ${appProcessIds(app.home).length}; output: ${programOutput()}`);
    });
    const took = Date.now() - killedAt;
    save(shot, "after-kill");
    t.diagnostic(`the app came back ${took} ms after the kill`);
    const second = pageProcessIds(programId())[0];
    assert.notEqual(second, first);
    await app.printed(/\[window\] the page process crashed; loading the app page again\n/, "the reload's line");

    // Dead again straight away: a plain page with one way forward, not a loop.
    process.kill(second, "SIGKILL");
    shot = await failurePageShown("the failure page's button");
    save(shot, "failure-page");
    await app.printed(/\[window\] the page process crashed again soon after a reload; showing the failure page\n/, "the failure page's line");

    // The failure page's own process dies: the failure page again, in a
    // new process whose button works.
    const failing = await nextPageProcess({ pid: second }, "the failure page");
    await endStarted(failing, "the failure page");
    await nextPageProcess(failing, "the failure page after its own death");
    await app.printed(/while the failure page showed; showing it again\n/, "the failure page again");
    shot = await failurePageShown("the failure page after its own death");
    save(shot, "failure-page-after-its-death");
    await tryAgain(shot);
  });

  // A page that died of memory is reloaded under the same pressure: its
  // successor may die before it has even started.
  it("lives through four deaths in a row, two of them while the new page starts, with a page each time", async () => {
    let page = { pid: pageProcessIds(programId())[0], socket: null };
    assert.ok(page.pid, "no page process");
    const deaths = [
      ["the app page", false],
      ["the failure page, while it starts", true],
      ["the failure page", false],
      ["the failure page again, while it starts", true],
    ];
    for (const [what, starting] of deaths) {
      if (starting) endWhileStarting(page);
      else await endStarted(page, what);
      page = await nextPageProcess(page, `after the death of ${what}`);
    }
    const endedStarting = () => (app.output().match(/the page process ended while it started; starting another\n/g) ?? []).length;
    await waitUntil(() => endedStarting() >= 2, 20000, "both starts ended").catch((error) => {
      throw new Error(`${error.message}; output: ${programOutput()}`);
    });
    assert.equal(endedStarting(), 2, programOutput());
    await tryAgain(await failurePageShown("the failure page after four deaths"));
    assert.equal(appProcessIds(app.home).length, 1);
  });
});
