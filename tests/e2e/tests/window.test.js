// The window, the page it shows from the asset table, and what the shell
// lets the page call.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { APP_INDEX, launchApp, openAppPage, waitForAppPage } from "../lib/harness.js";
import { decodePng, pngSize } from "../lib/png.js";
import { waitUntil } from "../lib/processes.js";

const PAGE_BACKGROUND = [0x18, 0x18, 0x18];

describe("the window", () => {
  let app;
  let marker;
  before(async () => {
    const dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? "/tmp", "quenro-e2e-marker-"));
    marker = path.join(dir, "setup-hook");
    app = await launchApp({ env: { QUENRO_TEST_SETUP_MARKER: marker } });
  });
  after(async () => {
    await app?.close();
    if (marker) fs.rmSync(path.dirname(marker), { recursive: true, force: true });
  });

  it("is titled Quenro, 1000 by 720, and shows the app page", async () => {
    const rect = await app.driver.manage().window().getRect();
    assert.equal(rect.width, 1000);
    assert.equal(rect.height, 720);
    assert.deepEqual(await app.invoke("plugin:window|title", {}), { ok: true, value: "Quenro" });
    assert.equal(await app.driver.getCurrentUrl(), APP_INDEX);
    assert.equal(await app.driver.getTitle(), "Quenro Desktop");
  });

  it("ran the setup hook exactly once, after the window existed", async () => {
    const lines = fs.readFileSync(marker, "utf8").split("\n").filter(Boolean);
    assert.deepEqual(lines, ['setup hook ran; window "main" existed']);
  });

  it("is painted #181818 before anything is rendered, never white", async () => {
    const backgrounds = await app.run(`return [getComputedStyle(document.documentElement).backgroundColor,
                                               getComputedStyle(document.body).backgroundColor]`);
    assert.deepEqual(backgrounds, ["rgb(24, 24, 24)", "rgb(24, 24, 24)"]);

    // With what React drew hidden, the window shows what it shows before
    // the first render: the page's own background.
    // Waited for until the screen shows it (the next paint comes late on a
    // crowded machine); a page that paints anything else never gets there.
    await app.run(`document.getElementById("root").style.display = "none";`);
    let shot;
    const points = () => [[5, 5], [shot.width >> 1, shot.height >> 1], [shot.width - 5, shot.height - 5]];
    const painted = () => points().every(([x, y]) => shot.pixel(x, y).every((c, i) => c === PAGE_BACKGROUND[i]));
    await waitUntil(async () => {
      shot = decodePng(Buffer.from(await app.driver.takeScreenshot(), "base64"));
      return painted();
    }, 10000, "the page's own background on screen").catch(() => {});
    for (const [x, y] of points()) assert.deepEqual(shot.pixel(x, y), PAGE_BACKGROUND, `pixel ${x},${y}`);
    await app.driver.navigate().refresh();
    await waitForAppPage(app.driver);
  });

  it("serves the page for paths that name no entry, and files with their query dropped", async () => {
    await openAppPage(app.driver, "quenro://app/world-1/scene-2");
    assert.equal(await app.driver.getCurrentUrl(), "quenro://app/world-1/scene-2");
    assert.equal(await app.driver.getTitle(), "Quenro Desktop");
    assert.equal(await app.run(`return !!document.getElementById("root")`), true);

    const icon = await app.driver.executeAsyncScript(`const done = arguments[0];
      fetch("/favicon-32.png?v=20260718").then(async (response) => done({
        status: response.status,
        type: response.headers.get("content-type"),
        csp: response.headers.get("content-security-policy"),
        bytes: Array.from(new Uint8Array(await response.arrayBuffer())),
      }), (error) => done({ error: String(error) }));`);
    assert.equal(icon.status, 200, JSON.stringify(icon).slice(0, 200));
    assert.equal(icon.type, "image/png");
    assert.equal(icon.csp, null);
    const bytes = Buffer.from(icon.bytes);
    assert.deepEqual(pngSize(bytes), { width: 32, height: 32 });

    await openAppPage(app.driver);
  });

  it("refuses plug-in calls outside the capability set and answers granted ones", async () => {
    const cases = [
      ["plugin:window|set_title", { title: "x" }, { ok: false, value: "plugin:window|set_title not allowed by the capability set" }],
      ["plugin:shell|execute", {}, { ok: false, value: "plugin:shell|execute not allowed by the capability set" }],
      ["plugin:app|version", {}, { ok: true, value: "1.6.0" }],
      ["plugin:app|identifier", {}, { ok: true, value: "dev.quenro.desktop" }],
      ["plugin:menu|new", {}, { ok: false, value: "plugin:menu|new not supported by this shell" }],
    ];
    for (const [name, args, expected] of cases) assert.deepEqual(await app.invoke(name, args), expected, name);
    // The refused call changed nothing.
    assert.deepEqual(await app.invoke("plugin:window|title", {}), { ok: true, value: "Quenro" });
  });

  it("rejects a name the command table does not know with the shell's not-found text", async () => {
    assert.deepEqual(await app.invoke("Host_info", {}), { ok: false, value: "unknown command `Host_info`" });
  });
});
