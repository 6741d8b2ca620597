// The scene pane in the real window: "Spring launch" opens from the scene
// list and draws its tiles, then opens one of them.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import webdriver from "selenium-webdriver";

import { launchApp, openAppPage, signInWindow } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";
import { findVisible } from "../lib/ui.js";

const { By } = webdriver;
const SCENE_PAGE = "quenro://app/northwind-labs/spring-launch";

describe("a scene in the window", () => {
  let app;
  before(async () => {
    app = await launchApp({ service: true });
    await signInWindow(app);
  });
  after(async () => {
    await app?.close();
  });

  it("opens Spring launch and sees its tiles, its jobs and its schedules", async () => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    await findVisible(driver, By.css(".scene-pane-title"), 30000);
    const title = () => app.run(`return document.querySelector(".scene-pane-title").textContent`);
    await waitUntil(async () => (await title()) === "Spring launch", 20000, "the scene's name in the header");
    await waitUntil(async () => (await driver.findElements(By.css(".widget-slot .wt"))).length === 6, 20000, "six tiles in the grid");
    const tiles = await driver.executeScript(
      `return [...document.querySelectorAll(".widget-slot")].map((slot) => {
         const box = slot.getBoundingClientRect();
         return { id: slot.querySelector(".wt").getAttribute("data-asset-id"), width: box.width, height: box.height };
       });`,
    );
    assert.deepEqual(tiles.map((t) => t.id).sort(), [
      "ast_launch_blockers", "ast_launch_brief", "ast_launch_budget", "ast_launch_checklist", "ast_launch_dashboard", "ast_launch_photos",
    ]);
    // Laid out on the grid: a large tile is twice as high as a medium one.
    const height = (id) => tiles.find((t) => t.id === id).height;
    assert.equal(height("ast_launch_brief"), 2 * height("ast_launch_checklist") + 8);
    assert.ok(tiles.every((t) => t.width > 0));
    const sections = await driver.executeScript(`return [...document.querySelectorAll(".scene-section")].map((s) => s.getAttribute("aria-label"));`);
    assert.deepEqual(sections, ["Jobs", "Schedules", "Assets"]);
    // The record is kept for the next start.
    assert.match(await app.run(`return localStorage.getItem("quenro.scene.scn_launch")`), /Launch checklist/);
  });

  it("opens a tile's asset through the address", async () => {
    const { driver } = app;
    const surface = await findVisible(driver, By.css('.wt[data-asset-id="ast_launch_checklist"] .wt-surface'));
    await driver.executeScript(`arguments[0].dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }))`, surface);
    await waitUntil(async () => (await app.run("return location.search")).includes("asset=ast_launch_checklist"), 10000, "the asset key");
  });
});
