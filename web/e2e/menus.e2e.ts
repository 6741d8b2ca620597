import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { unreachableItems } from "../../tests/e2e/lib/reach.js";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest } from "./harness";

const ui = useBrowserTest(signedInPage);

const LAUNCH = "/northwind-labs/spring-launch";
const OPS = "/harbor-studio/studio-operations";
const WIDE = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };
type Size = typeof WIDE;

async function openScene(page: Page, at: string): Promise<void> {
  await page.goto(ui.stage.app.url + at);
  await page.locator(".widget-grid .wt").first().waitFor();
}

// A tile's menu, its tile in the middle of the window first.
async function openTileMenu(page: Page, id: string): Promise<void> {
  const tile = page.locator(`.wt[data-asset-id="${id}"]`);
  await tile.evaluate((element) => element.scrollIntoView({ block: "center" }));
  await tile.hover();
  await tile.getByRole("button", { name: "More" }).click();
  await page.locator(".tile-menu-pop[role=menu]").waitFor();
}

// At a wide window the sheet docks and the pane narrows over a moment:
// the header's buttons move until it is done.
async function openJobSheet(page: Page, size: Size): Promise<void> {
  await page.locator(".jobs-strip-card").first().click();
  await page.locator(".job-sheet .job-menu").waitFor();
  if (size !== WIDE) return;
  await page.locator("body.job-sheet-docked").waitFor({ state: "attached" });
  await page.waitForFunction(() => document.querySelector(".app-shell")!.getAnimations().length === 0);
}

interface MenuCase {
  menu: string;
  at: string;
  sizes: Size[];
  open: (page: Page, size: Size) => Promise<void>;
  // The menu's items (or the pop-over's controls).
  items: string;
}

const cases: MenuCase[] = [
  {
    // A tile with more tiles below it: its menu opens down over them.
    menu: "tile menu",
    at: LAUNCH,
    sizes: [WIDE, PHONE],
    open: (page) => openTileMenu(page, "ast_launch_checklist"),
    items: ".tile-menu-pop [role^=menuitem]",
  },
  {
    menu: "web widget's Translate flyout",
    at: OPS,
    sizes: [WIDE, PHONE],
    open: async (page) => {
      await openTileMenu(page, "ast_ops_capacity");
      await page.getByRole("menuitem", { name: /^Translate/ }).click();
    },
    items: ".translate-flyout [role^=menuitem]",
  },
  {
    menu: "schedule menu",
    at: LAUNCH,
    sizes: [WIDE, PHONE],
    open: (page) => page.getByRole("button", { name: "Schedule actions" }).first().click(),
    items: ".schedule-tile-menu [role=menuitem]",
  },
  {
    menu: "job sheet's menu",
    at: LAUNCH,
    sizes: [WIDE, PHONE],
    open: async (page, size) => {
      await openJobSheet(page, size);
      await page.locator(".job-sheet").getByRole("button", { name: "More" }).click();
    },
    items: ".job-menu-pop [role=menuitem]",
  },
  {
    // At 1280 px the docked job sheet leaves the pane too narrow for the
    // whole header, so its actions move into "More actions".
    menu: "scene header's More actions",
    at: LAUNCH,
    sizes: [WIDE, PHONE],
    open: async (page, size) => {
      if (size === WIDE) await openJobSheet(page, size);
      await page.getByRole("button", { name: "More actions" }).click();
    },
    items: ".context-menu [role=menuitem]",
  },
  {
    // With a web widget on the scene the menu also offers the languages.
    menu: "scene header's More actions with the languages",
    at: OPS,
    sizes: [PHONE],
    open: (page) => page.getByRole("button", { name: "More actions" }).click(),
    items: ".context-menu [role=menuitem]",
  },
  {
    menu: "agent picker",
    at: LAUNCH,
    sizes: [WIDE, PHONE],
    open: async (page) => {
      await page.locator(".scene-composer").getByRole("button", { name: /^Agent: / }).and(page.locator(":enabled")).click();
    },
    items: ".model-menu [role=menuitemradio]",
  },
  {
    menu: "schedule picker",
    at: LAUNCH,
    sizes: [WIDE, PHONE],
    open: async (page) => {
      await page.getByRole("textbox", { name: "Message" }).fill("Summarise the signups");
      await page.getByTitle("Schedule this job").click();
      await page.getByRole("dialog", { name: "Schedule" }).getByRole("button", { name: "Every day" }).click();
    },
    items: ".schedule-picker button, .schedule-picker input",
  },
  {
    menu: "scene list's context menu",
    at: LAUNCH,
    sizes: [WIDE, PHONE],
    open: async (page, size) => {
      if (size === PHONE) await page.getByRole("button", { name: "Show scenes" }).click();
      await page.locator("button.scene-row").last().click({ button: "right" });
    },
    items: ".context-menu [role=menuitem]",
  },
];

const runs = cases.flatMap((c) => c.sizes.map((size) => ({ ...c, size, label: `${c.menu} at ${size.width}×${size.height}` })));

describe("menus and pop-overs", () => {
  it.each(runs)("show every item of the $label whole and reachable", async ({ at, size, open, items }) => {
    const page = ui.page;
    await page.setViewportSize(size);
    await openScene(page, at);
    await open(page, size);
    await page.locator(items).first().waitFor();
    // The position is settled in the frame the menu first shows in.
    await page.evaluate(() => new Promise(requestAnimationFrame));
    expect(await page.evaluate(unreachableItems, items)).toEqual([]);
    await expectAccessible(page, { include: items.split(",")[0].split(" ")[0] });
  }, 60_000);

  it("keep a schedule's menu above the tiles below it while they pulse", async () => {
    const page = ui.page;
    await page.setViewportSize(PHONE);
    // The pulses are held (the clock stopped; the animation made endless, then
    // paused so that the tile holds still for the click), so that the check
    // meets them however long each step takes.
    await page.clock.install();
    await openScene(page, LAUNCH);
    await page.clock.pauseAt(Date.now() + 1_000);
    const tiles = page.locator(".schedule-tile");
    for (const tile of [tiles.nth(1), tiles.first()]) {
      await tile.getByRole("button", { name: "Schedule actions" }).click();
      await tile.getByRole("menuitem", { name: "Run Now" }).click();
    }
    await expect.poll(() => page.locator(".schedule-tile.pulse").count()).toBe(2);
    await page.addStyleTag({ content: ".schedule-tile.pulse { animation-iteration-count: infinite; }" });
    await page.evaluate(() => document.getAnimations().forEach((animation) => animation.pause()));
    await tiles.first().getByRole("button", { name: "Schedule actions" }).click();
    const items = ".schedule-tile-menu [role=menuitem]";
    await page.locator(items).first().waitFor();
    expect(await page.evaluate(unreachableItems, items)).toEqual([]);
  }, 60_000);
});
