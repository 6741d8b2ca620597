// Widgets in the real window: a note's Markdown drawn by the app itself and
// a web widget's page framed from the service, on a tile and in the sheet.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { launchApp, openAppPage, signInWindow } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";
import { whatTheWindowShows } from "../lib/ui.js";

const SCENE = "quenro://app/harbor-studio/studio-operations";

describe("widgets", () => {
  let app;
  before(async () => {
    app = await launchApp({ service: true });
    await signInWindow(app);
    await openAppPage(app.driver, SCENE);
  });
  after(async () => {
    await app?.close();
  });

  const shown = (script, what) =>
    waitUntil(async () => (await app.run(script)) === true, 30000, what).catch(async (error) => {
      throw new Error(`${error.message}; the window shows ${await whatTheWindowShows(app.driver)}`);
    });

  it("opens a note from its tile into the sheet, with its code highlighted, and closes it with Escape", async () => {
    await shown(`return !!document.querySelector('[data-asset-id="ast_ops_runbook"] .wt-note h1')`, "the runbook's tile");
    await app.run(`document.querySelector('[data-asset-id="ast_ops_runbook"] .wt-surface').click()`);
    await shown(`return !!document.querySelector('.asset-sheet .sheet-document')`, "the runbook's sheet");
    const sheet = await app.run(`
      const sheet = document.querySelector(".asset-sheet");
      return {
        name: sheet.getAttribute("aria-label"),
        heading: sheet.querySelector(".markdown h1").textContent,
        keyword: sheet.querySelector("code.language-typescript .mh-keyword").textContent,
        scripts: sheet.querySelectorAll("script").length,
        asset: new URL(location.href).searchParams.get("asset"),
      };`);
    assert.deepEqual(sheet, { name: "Release runbook", heading: "Website release runbook", keyword: "export", scripts: 0, asset: "ast_ops_runbook" });
    await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))`);
    await shown(`return new URL(location.href).searchParams.get("asset") === null && !document.querySelector(".asset-sheet")`, "the sheet closed");
  });

  it("frames the web widget's page on its tile and in the sheet", async () => {
    const tileFrame = `document.querySelector('[data-asset-id="ast_ops_capacity"] iframe.wt-webview-frame')`;
    // The tile's frame loads lazily, once it comes into view.
    await app.run(`document.querySelector('[data-asset-id="ast_ops_capacity"]').scrollIntoView()`);
    await shown(`return !!${tileFrame}?.classList.contains("painted")`, "the widget's page loaded on its tile");
    const src = await app.run(`return ${tileFrame}.getAttribute("src")`);
    assert.ok(src.startsWith(`${app.service.url}/api/widgets/ast_ops_capacity/render?token=`), src);
    assert.equal(await app.run(`return ${tileFrame}.title`), "Team capacity");

    await app.run(`document.querySelector('[data-asset-id="ast_ops_capacity"] .wt-webview-cover').click()`);
    await shown(`return !!document.querySelector(".asset-sheet .sheet-webview-iframe.painted")`, "the widget's page loaded in the sheet");
    const frame = await app.driver.findElement({ css: ".asset-sheet .sheet-webview-iframe" });
    await app.driver.switchTo().frame(frame);
    try {
      await waitUntil(async () => (await app.run(`return document.querySelectorAll(".part").length`)) === 3, 15000, "the widget's parts");
      assert.equal(await app.run(`return document.querySelector("h1").textContent`), "Team capacity");
    } finally {
      await app.driver.switchTo().defaultContent();
    }
  });
});
