// The scene pane in the real window: "Spring launch" opens from the scene
// list and draws its tiles, then opens one of them.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import webdriver from "selenium-webdriver";

import { builtInSettings } from "../lib/built_in_service.js";
import { makeFakeBrowser } from "../lib/fake_browser.js";
import { launchApp, openAppPage, signInWindow } from "../lib/harness.js";
import { decodePng } from "../lib/png.js";
import { waitUntil } from "../lib/processes.js";
import { scrollTileUnderComposer, tilesOverComposer, unreachableItems } from "../lib/reach.js";
import { findVisible } from "../lib/ui.js";

const { By } = webdriver;
const SCENE_PAGE = "quenro://app/northwind-labs/spring-launch";
const OPS_PAGE = "quenro://app/harbor-studio/studio-operations";

// Each menu and pop-over of a scene, opened the way a user would (the
// window takes no simulated input, so by the controls' own click()), and the
// selector of its items.
const clickFirst = (selector) => `document.querySelector(${JSON.stringify(selector)}).click()`;
const tileMenu = (id) =>
  `const tile = document.querySelector('.wt[data-asset-id="${id}"]');
   tile.scrollIntoView({ block: "center" });
   tile.querySelector(".tile-menu-trigger").click();`;
const MENUS = [
  // A tile with more tiles below it: its menu opens down over them.
  { menu: "the tile menu", page: SCENE_PAGE, steps: [tileMenu("ast_launch_checklist")], items: ".tile-menu-pop [role^=menuitem]" },
  {
    menu: "a web widget's Translate flyout",
    page: OPS_PAGE,
    steps: [tileMenu("ast_ops_capacity"), clickFirst(".translate-menu-item > button")],
    items: ".translate-flyout [role^=menuitem]",
  },
  { menu: "the schedule menu", page: SCENE_PAGE, steps: [clickFirst(".schedule-tile-menu-button")], items: ".schedule-tile-menu [role=menuitem]" },
  {
    menu: "the job sheet's menu",
    page: SCENE_PAGE,
    steps: [clickFirst(".jobs-strip-card"), clickFirst(".job-sheet .job-menu > button")],
    items: ".job-menu-pop [role=menuitem]",
  },
  { menu: "the agent picker", page: SCENE_PAGE, steps: [clickFirst(".scene-composer .model-picker:enabled")], items: ".model-menu [role=menuitemradio]" },
  {
    menu: "the schedule picker",
    page: SCENE_PAGE,
    steps: [
      `const field = document.querySelector(".scene-composer textarea");
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, "Summarise the signups");
       field.dispatchEvent(new Event("input", { bubbles: true }));`,
      clickFirst('.scene-composer [title="Schedule this job"]'),
      `[...document.querySelectorAll(".schedule-picker button")].find((b) => b.textContent === "Every day").click()`,
    ],
    items: ".schedule-picker button, .schedule-picker input",
  },
  {
    menu: "a scene's context menu in the sidebar",
    page: SCENE_PAGE,
    steps: [
      `document.querySelector('[aria-label="Show scenes"]')?.click()`,
      `const row = [...document.querySelectorAll(".scene-row")].pop();
       const box = row.getBoundingClientRect();
       if (box.left < 0) throw new Error("the drawer is still sliding in");
       row.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: box.left + 20, clientY: box.top + box.height / 2 }));`,
    ],
    items: ".context-menu [role=menuitem]",
  },
  // Narrow, the header keeps its other actions, and the languages, here.
  { menu: "the scene header's More actions", page: OPS_PAGE, only: "narrow", steps: [clickFirst('[aria-label="More actions"]')], items: ".context-menu [role=menuitem]" },
  // A docked job sheet leaves the pane too narrow for the whole header.
  {
    menu: "the scene header's More actions beside the docked job sheet",
    page: SCENE_PAGE,
    only: "wide",
    steps: [clickFirst(".jobs-strip-card"), `if (!document.querySelector(".job-sheet .job-menu")) throw new Error("no job sheet yet")`, clickFirst('[aria-label="More actions"]')],
    items: ".context-menu [role=menuitem]",
  },
];

describe("a scene in the window", () => {
  let app;
  let browser;
  before(async () => {
    browser = makeFakeBrowser();
    app = await launchApp({ service: true, env: browser.env });
    await signInWindow(app);
  });
  after(async () => {
    await app?.close();
    browser?.remove();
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

  it("paints the tiles and the schedule icons it shows", async () => {
    // Each in-view part of a tile or icon, above the pinned composer, and a
    // point just left of it that shows what lies behind it.
    const regions = await app.run(`
      const limit = Math.min(innerHeight, document.querySelector(".scene-composer").getBoundingClientRect().top);
      return [...document.querySelectorAll(".schedule-tile-icon, .widget-slot")].map((element) => {
        const box = element.getBoundingClientRect();
        const name = element.closest("[data-asset-id]")?.getAttribute("data-asset-id") ?? element.querySelector("[data-asset-id]").getAttribute("data-asset-id");
        return { name, left: box.left, top: box.top, right: box.right, bottom: Math.min(box.bottom, limit), scale: devicePixelRatio };
      }).filter((r) => r.bottom - r.top >= 8);`);
    assert.ok(regions.some((r) => r.name.startsWith("ast_launch_")), "a tile in view");
    assert.equal(regions.filter((r) => r.name.startsWith("ast_schedule_")).length, 3);
    const unpainted = (shot) =>
      regions.filter((r) => {
        const at = (x, y) => shot.pixel(Math.round(x * r.scale), Math.round(y * r.scale));
        const behind = at(r.left - 4, (r.top + r.bottom) / 2);
        let differing = 0;
        let total = 0;
        for (let y = r.top + 2; y < r.bottom - 2; y += 2)
          for (let x = r.left + 2; x < r.right - 2; x += 2, total++) if (at(x, y).some((c, i) => Math.abs(c - behind[i]) > 3)) differing++;
        return differing < total * 0.3;
      }).map((r) => r.name);
    // The window draws late on a busy machine, so this waits; what it
    // catches is content that never shows.
    let missing = [];
    await waitUntil(async () => {
      missing = unpainted(decodePng(Buffer.from(await app.driver.takeScreenshot(), "base64")));
      return missing.length === 0;
    }, 20000, "painted tiles and icons").catch((error) => {
      throw new Error(`${error.message}; unpainted: ${missing.join(", ")}`);
    });
  });

  async function resizeWindow(size) {
    await app.driver.manage().window().setRect(size);
    await waitUntil(async () => (await app.run("return innerWidth")) === size.width, 10000, `a window ${size.width} px wide`);
  }

  for (const size of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
    it(`shows every item of every menu whole and reachable at ${size.width}×${size.height}`, async () => {
      const { driver } = app;
      await resizeWindow(size);
      const problems = [];
      for (const { menu, page, steps, items, only } of MENUS) {
        if (only && only !== (size.width < 760 ? "narrow" : "wide")) continue;
        await openAppPage(driver, page);
        await waitUntil(async () => await app.run(`return document.querySelectorAll(".widget-slot .wt").length > 0`), 20000, "the scene's tiles");
        for (const step of steps) {
          // A step's control may come only once the one before has done its work.
          await waitUntil(async () => {
            try {
              await app.run(step);
              return true;
            } catch {
              return false;
            }
          }, 15000, `${menu}: ${step}`);
        }
        await waitUntil(async () => await app.run(`return !!document.querySelector(arguments[0])`, items), 15000, `${menu} open`);
        await app.run("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))");
        for (const problem of await app.run(unreachableItems, items)) problems.push(`${menu}: ${problem}`);
      }
      assert.deepEqual(problems, []);
    });
  }

  it("keeps a tile under the composer and its Editing bar while only the tile's menu opens above them", async () => {
    await resizeWindow({ width: 1280, height: 800 });
    await openAppPage(app.driver, SCENE_PAGE);
    const ready = (script, what) => waitUntil(async () => (await app.run(script)) === true, 20000, what);
    await ready(`return !!document.querySelector('.wt[data-asset-id="ast_launch_checklist"]') && document.querySelectorAll(".schedule-tile").length > 0`, "the scene's tiles and schedules");
    await app.run(`[...document.querySelectorAll(".schedule-tile")].find((t) => t.textContent.includes("Blocker triage")).querySelector(".schedule-tile-main").click()`);
    await ready(`return !!document.querySelector(".composer-editing-banner")`, "the Editing bar");
    await app.run(scrollTileUnderComposer, "ast_launch_checklist");
    await app.run(`document.querySelector('.wt[data-asset-id="ast_launch_checklist"] .tile-menu-trigger').click()`);
    await ready(`return !!document.querySelector(".tile-menu-pop[role=menu]")`, "the tile's menu");
    await app.run("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))");
    const layers = await app.run(tilesOverComposer);
    assert.ok(layers.checked >= 2, `places where the tile lies under the composer: ${layers.checked}`);
    assert.deepEqual(layers.over, []);
    assert.deepEqual(await app.run(unreachableItems, ".tile-menu-pop [role^=menuitem]"), []);
  });

  it("opens a tile's asset through the address", async () => {
    const { driver } = app;
    await openAppPage(driver, SCENE_PAGE);
    const surface = await findVisible(driver, By.css('.wt[data-asset-id="ast_launch_checklist"] .wt-surface'));
    await driver.executeScript(`arguments[0].dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }))`, surface);
    await waitUntil(async () => (await app.run("return location.search")).includes("asset=ast_launch_checklist"), 10000, "the asset key");
  });
  it("opens What's new in the system browser at the built-in service address", async () => {
    const { driver } = app;
    // The account menu lives in the sidebar, which a phone-wide window hides.
    await resizeWindow({ width: 1280, height: 800 });
    await driver.executeScript(`document.querySelector(".account-button").click()`);
    const item = await findVisible(driver, By.xpath(`//button[@role="menuitem"][starts-with(normalize-space(), "What's new")]`));
    await driver.executeScript("arguments[0].click()", item);
    const expected = `${builtInSettings().serviceUrl}/changelog`;
    await waitUntil(async () => browser.addresses().length > 0, 10000, "an address handed to the system browser");
    assert.deepEqual(browser.addresses(), [expected]);
    assert.equal((await driver.findElements(By.css('[role="menu"]'))).length, 0);
  });
});
