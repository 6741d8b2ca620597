import { describe, expect, it } from "vitest";
import type { Page, Request } from "playwright-core";
import { expectAccessible } from "./axe";
import { scrollTileUnderComposer, tilesOverComposer, unreachableItems } from "../../tests/e2e/lib/reach.js";
import { signInToken, signedInPage, stored, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(async (stage) => {
  const opened = await signedInPage(stage);
  await opened.context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await opened.page.setViewportSize({ width: 1280, height: 800 });
  return opened;
});

const LAUNCH = "/northwind-labs/spring-launch";
const tile = (name: string) => ui.page.locator(".widget-slot", { has: ui.page.locator(`.wt[data-asset-id="${name}"]`) });
const tileNames = () =>
  ui.page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>(".widget-slot")]
      .map((slot) => ({ id: slot.querySelector(".wt")!.getAttribute("data-asset-id")!, box: slot.getBoundingClientRect() }))
      .sort((a, b) => a.box.top - b.box.top || a.box.left - b.box.left)
      .map((t) => t.id),
  );

async function openScene(page: Page, at = LAUNCH): Promise<void> {
  await page.goto(ui.stage.app.url + at);
  await page.locator(".widget-slot").first().waitFor();
}

// A change made by someone else, straight at the service.
async function asUser(method: string, path: string, body?: unknown): Promise<Response> {
  return fetch(ui.stage.service.url + path, {
    method,
    headers: { Authorization: `Bearer ${await signInToken(ui.stage)}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

function recorded(page: Page, method: string, path: RegExp): { bodies: unknown[] } {
  const seen = { bodies: [] as unknown[] };
  page.on("request", (r: Request) => {
    if (r.method() === method && path.test(new URL(r.url()).pathname)) seen.bodies.push(r.postDataJSON());
  });
  return seen;
}

// Drags from one point to another; `held` runs before the release.
async function dragBetween(page: Page, from: { x: number; y: number }, to: { x: number; y: number }, held?: () => Promise<void>): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await held?.();
  await page.mouse.up();
}

// Whether a tile sits exactly where the grid places it (and not where a drag left it).
const settledAtItsPlace = (slot: ReturnType<Page["locator"]>) =>
  slot.evaluate((element: HTMLElement) => {
    const at = /translate\(([-\d.]+)px, ([-\d.]+)px\)/.exec(element.style.transform);
    const grid = element.parentElement!.getBoundingClientRect();
    const box = element.getBoundingClientRect();
    return !!at && Math.abs(box.left - grid.left - Number(at[1])) < 1 && Math.abs(box.top - grid.top - Number(at[2])) < 1;
  });

const centre = async (locator: ReturnType<Page["locator"]>) => {
  await locator.scrollIntoViewIfNeeded();
  const box = (await locator.boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
};

describe("scene pane", () => {
  it("shows the cached scene when the service fails, then a change arrives over the live stream", async () => {
    await openScene(ui.page);
    expect(await stored(ui.page, "quenro.scene.scn_launch")).toContain("Launch checklist");
    await ui.stage.service.control("POST", "/__test/fail", { path: "/api/scenes/scn_launch/fetch", status: 503, body: "sync is down", times: 5 });
    await ui.page.reload();
    await ui.page.getByText("sync is down").waitFor();
    expect(await tileNames()).toContain("ast_launch_checklist");

    const added = await asUser("POST", "/api/scenes/scn_launch/assets", { name: "Launch FAQ", description: "", type: "quenro/note", externalId: "" });
    const { id } = (await added.json()) as { id: string };
    await ui.page.locator(`.wt[data-asset-id="${id}"]`).waitFor();
    await expect.poll(() => stored(ui.page, "quenro.scene.scn_launch")).toContain("Launch FAQ");
    await expectAccessible(ui.page, { include: ".scene-pane" });
    await expectFitsNarrow(ui.page);
  });

  it("shows the jobs, the schedules and the assets, hiding machinery and schedule runs", async () => {
    await openScene(ui.page, "/northwind-labs/customer-research");
    expect(await tileNames()).not.toContain("ast_research_runner");
    await openScene(ui.page);
    const jobs = ui.page.getByRole("region", { name: "Jobs" });
    await expect.poll(() => jobs.getByTitle("View all jobs").textContent()).toMatch(/need you/);
    expect(await ui.page.getByRole("region", { name: "Schedules" }).textContent()).toContain("Nightly signup digest");
    expect(await ui.page.getByRole("region", { name: "Assets" }).locator(".scene-section-count").textContent()).toBe("6");
  });

  it("drags a tile onto another and sends only the orders that changed", async () => {
    const reorders = recorded(ui.page, "PUT", /\/assets\/reorder$/);
    await openScene(ui.page);
    const before = await tileNames();
    expect(before.slice(-2)).toEqual(["ast_launch_budget", "ast_launch_blockers"]);
    const from = await centre(tile("ast_launch_budget"));
    const to = await centre(tile("ast_launch_blockers"));
    await dragBetween(ui.page, from, to, async () => {
      // Lifted and under the pointer, held where it was picked up.
      const held = (await tile("ast_launch_budget").boundingBox())!;
      expect(await tile("ast_launch_budget").getAttribute("class")).toContain("dragging");
      expect(Math.abs(held.x + held.width / 2 - to.x)).toBeLessThan(1);
      expect(Math.abs(held.y + held.height / 2 - to.y)).toBeLessThan(1);
    });
    await expect.poll(() => reorders.bodies.length).toBe(1);
    // Dropped, it glides into its new place, as does the tile it displaced.
    await expect.poll(() => settledAtItsPlace(tile("ast_launch_budget"))).toBe(true);
    await expect.poll(() => settledAtItsPlace(tile("ast_launch_blockers"))).toBe(true);
    const { updates } = reorders.bodies[0] as { updates: { asset_id: string; view_config: Record<string, unknown> }[] };
    expect(updates.map((u) => [u.asset_id, u.view_config.sort_order]).sort()).toEqual([
      ["ast_launch_blockers", 4],
      ["ast_launch_budget", 5],
    ]);
    // The whole view travels with the new order.
    expect(updates.find((u) => u.asset_id === "ast_launch_budget")!.view_config).toMatchObject({ widget_size: 4, widget_rows: 2 });
    expect((await tileNames()).slice(-2)).toEqual(["ast_launch_blockers", "ast_launch_budget"]);
    expect(new URL(ui.page.url()).searchParams.get("asset")).toBeNull();

    await ui.page.reload();
    await ui.page.locator(".widget-slot").first().waitFor();
    await expect.poll(async () => (await tileNames()).slice(-2)).toEqual(["ast_launch_blockers", "ast_launch_budget"]);
  });

  it("opens a tile on a click and by keyboard, also right after a drag, but not by the drag's release", async () => {
    await openScene(ui.page);
    await tile("ast_launch_checklist").click();
    await expect.poll(() => new URL(ui.page.url()).searchParams.get("asset")).toBe("ast_launch_checklist");
    await ui.page.keyboard.press("Escape");
    await expect.poll(() => new URL(ui.page.url()).searchParams.get("asset")).toBeNull();
    await tile("ast_launch_budget").getByRole("button", { name: "Channel budget" }).focus();
    await ui.page.keyboard.press("Enter");
    await expect.poll(() => new URL(ui.page.url()).searchParams.get("asset")).toBe("ast_launch_budget");
    await ui.page.keyboard.press("Escape");
    await expect.poll(() => new URL(ui.page.url()).searchParams.get("asset")).toBeNull();

    // The release of a drag that moved opens nothing; the keys open tiles
    // again right after it. (The closing sheet takes the pointer until it is gone.)
    await ui.page.locator(".asset-sheet").waitFor({ state: "detached" });
    const reorders = recorded(ui.page, "PUT", /\/assets\/reorder$/);
    await dragBetween(ui.page, await centre(tile("ast_launch_budget")), await centre(tile("ast_launch_blockers")));
    await expect.poll(() => reorders.bodies.length).toBe(1);
    expect(new URL(ui.page.url()).searchParams.get("asset")).toBeNull();
    for (const key of ["Enter", " "]) {
      await tile("ast_launch_checklist").getByRole("button", { name: "Launch checklist" }).focus();
      await ui.page.keyboard.press(key);
      await expect.poll(() => new URL(ui.page.url()).searchParams.get("asset")).toBe("ast_launch_checklist");
      await ui.page.keyboard.press("Escape");
      await expect.poll(() => new URL(ui.page.url()).searchParams.get("asset")).toBeNull();
    }
  });

  it("resizes a tile by its grip, showing the size while dragging", async () => {
    const changes = recorded(ui.page, "PUT", /\/assets\/ast_launch_photos$/);
    await openScene(ui.page);
    const slot = tile("ast_launch_photos");
    await slot.hover();
    const grip = slot.getByRole("slider", { name: "Resize press-photos.zip" });
    expect(await grip.getAttribute("aria-valuetext")).toBe("small");
    const from = await centre(grip);
    const cell = ((await slot.boundingBox())!.width - 8) / 2;
    await ui.page.mouse.move(from.x, from.y);
    await ui.page.mouse.down();
    await ui.page.mouse.move(from.x + 2 * (cell + 8), from.y, { steps: 6 });
    expect(await slot.locator(".widget-resize-badge").textContent()).toBe("4×2");
    await ui.page.mouse.up();
    await expect.poll(() => changes.bodies.length).toBe(1);
    expect(changes.bodies[0]).toEqual({ view_config: { sort_order: 3, widget_size: 4, widget_rows: 2 } });
    await expect.poll(() => tile("ast_launch_photos").locator(".wt").getAttribute("class")).toContain("wt-medium");
  });

  it("gives an icon tile the same inner spacing as the other sizes", async () => {
    await openScene(ui.page);
    await tile("ast_launch_checklist").hover();
    await tile("ast_launch_checklist").getByRole("button", { name: "More" }).click();
    await ui.page.getByRole("menuitemradio", { name: /^icon/ }).click();
    await tile("ast_launch_checklist").locator(".wt-icon").waitFor();
    const spacing = (id: string) => tile(id).locator(".wt-surface").evaluate((surface) => getComputedStyle(surface).padding);
    expect([await spacing("ast_launch_checklist"), await spacing("ast_launch_budget")]).toEqual(["12px 14px", "12px 14px"]);
  });

  it("in select mode turns clicks into anchors: the whole widget or a row", async () => {
    await openScene(ui.page);
    await ui.page.getByRole("button", { name: "Select" }).click();
    expect(await ui.page.locator(".scene-nav").getByRole("button", { name: "Done" }).getAttribute("aria-pressed")).toBe("true");
    await tile("ast_launch_checklist").click();
    await tile("ast_launch_budget").locator('[data-anchor^="row["]').first().click();
    expect(await tile("ast_launch_checklist").locator(".wt-anchor-badge").textContent()).toBe("A");
    await expect.poll(() => tile("ast_launch_budget").locator(".anchored").count()).toBe(1);
    expect(await tile("ast_launch_budget").locator(".wt-anchor-badge").count()).toBe(0);
    await tile("ast_launch_checklist").click();
    await expect.poll(() => tile("ast_launch_checklist").locator(".wt-anchor-badge").count()).toBe(0);
    expect(new URL(ui.page.url()).searchParams.get("asset")).toBeNull();
    await expectAccessible(ui.page, { include: ".widget-grid-wrap" });
  });

  it("raises only an open tile menu above the composer and its Editing bar, never the tile", async () => {
    const page = ui.page;
    await openScene(page);
    await page.locator(".schedule-tile", { hasText: "Blocker triage" }).getByTitle("Edit schedule").click();
    await page.locator(".composer-editing-banner").waitFor();
    await page.evaluate(scrollTileUnderComposer, "ast_launch_checklist");
    await tile("ast_launch_checklist").getByRole("button", { name: "More" }).click();
    await page.locator(".tile-menu-pop[role=menu]").waitFor();
    const layers = await page.evaluate(tilesOverComposer);
    expect(layers.checked).toBeGreaterThanOrEqual(2);
    expect(layers.over).toEqual([]);
    expect(await page.evaluate(unreachableItems, ".tile-menu-pop [role^=menuitem]")).toEqual([]);
    // Its items work from the top layer as they did inside the tile.
    await page.getByRole("menuitemradio", { name: /^small/ }).click();
    await tile("ast_launch_checklist").locator(".wt-small").waitFor();
  });

  it("removes a tile at once and brings it back when the service refuses", async () => {
    await ui.stage.service.control("POST", "/__test/fail", { method: "DELETE", path: "/api/scenes/scn_launch/assets/ast_launch_budget", status: 500 });
    const fetches = recorded(ui.page, "GET", /\/api\/scenes\/scn_launch\/fetch$/);
    await openScene(ui.page);
    await expect.poll(() => fetches.bodies.length).toBe(1);
    await tile("ast_launch_budget").hover();
    await tile("ast_launch_budget").getByRole("button", { name: "More" }).click();
    await expectAccessible(ui.page, { include: ".tile-menu-pop" });
    await ui.page.getByRole("menuitem", { name: "Remove from scene" }).click();
    await expect.poll(() => fetches.bodies.length).toBe(2);
    await tile("ast_launch_budget").waitFor();
    // Without a failure the removal stays.
    await tile("ast_launch_blockers").hover();
    await tile("ast_launch_blockers").getByRole("button", { name: "More" }).click();
    await ui.page.getByRole("menuitem", { name: "Remove from scene" }).click();
    await expect.poll(async () => (await tileNames()).includes("ast_launch_blockers")).toBe(false);
    const snapshot = await (await asUser("GET", "/api/scenes/scn_launch/fetch")).json();
    expect(snapshot.assets.changed.map((a: { id: string }) => a.id)).not.toContain("ast_launch_blockers");
  });

  it("copies the share link and confirms it", async () => {
    await openScene(ui.page);
    await ui.page.getByRole("button", { name: "Copy share link" }).click();
    await ui.page.getByTitle("Link copied!").waitFor();
    const link = await ui.page.evaluate(() => navigator.clipboard.readText());
    expect(link).toMatch(new RegExp(`^${ui.stage.service.url}/share/[\\w-]+$`));
    await ui.page.getByTitle("Copy share link").waitFor({ timeout: 3000 });
  });

  it("shows an empty scene's starting points and its suggestions", async () => {
    await openScene(ui.page, "/northwind-labs/customer-research");
    await ui.page.goto(ui.stage.app.url + "/northwind-labs/launch-retro");
    await ui.page.getByRole("heading", { name: "Set the scene" }).waitFor();
    await ui.page.getByRole("button", { name: "Plan the first week" }).waitFor();
    await ui.page.getByRole("button", { name: "Browse all integrations" }).click();
    await expect.poll(() => new URL(ui.page.url()).searchParams.get("add")).toBe("1");
  });
});

async function shareUrl(sceneId: string): Promise<string> {
  return ((await (await asUser("GET", `/api/scenes/${sceneId}/share`)).json()) as { url: string }).url;
}

// A finger on the page, through the browser's own input pipeline: its
// touches become pointer events of type "touch" and may scroll the page.
async function finger(page: Page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type: "touchStart" | "touchMove" | "touchEnd" | "touchCancel", at?: { x: number; y: number }) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: at ? [{ x: at.x, y: at.y }] : [] });
  return {
    send,
    async slide(from: { x: number; y: number }, to: { x: number; y: number }, steps = 12) {
      for (let i = 1; i <= steps; i++) await send("touchMove", { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
    },
  };
}

const openAsset = () => new URL(ui.page.url()).searchParams.get("asset");

describe("tiles under a finger", () => {
  it("reorders after a touch held still for 350 ms", async () => {
    const reorders = recorded(ui.page, "PUT", /\/assets\/reorder$/);
    await openScene(ui.page);
    const from = await centre(tile("ast_launch_budget"));
    const to = await centre(tile("ast_launch_blockers"));
    const touch = await finger(ui.page);
    await touch.send("touchStart", from);
    await ui.page.waitForTimeout(450);
    await touch.slide(from, to);
    expect(await tile("ast_launch_budget").getAttribute("class")).toContain("dragging");
    await touch.send("touchEnd");
    await expect.poll(() => reorders.bodies.length).toBe(1);
    await expect.poll(async () => (await tileNames()).slice(-2)).toEqual(["ast_launch_blockers", "ast_launch_budget"]);
    expect(openAsset()).toBeNull();
  });

  it("scrolls, and never drags, when the touch moves 9 px within the first 350 ms", async () => {
    const reorders = recorded(ui.page, "PUT", /\/assets\/reorder$/);
    await openScene(ui.page);
    const from = await centre(tile("ast_launch_checklist"));
    const touch = await finger(ui.page);
    await touch.send("touchStart", from);
    await touch.send("touchMove", { x: from.x, y: from.y - 9 });
    await ui.page.waitForTimeout(450);
    await touch.slide({ x: from.x, y: from.y - 9 }, { x: from.x, y: from.y - 120 });
    expect(await ui.page.locator(".widget-slot.dragging").count()).toBe(0);
    await touch.send("touchEnd");
    const before = await tileNames();
    await ui.page.evaluate(() => new Promise(requestAnimationFrame));
    expect(reorders.bodies).toEqual([]);
    expect(await tileNames()).toEqual(before);
    expect(openAsset()).toBeNull();
  });

  it.each(["touchEnd", "touchCancel"] as const)("opens the tile when a touch that never moved ends with %s", async (end) => {
    await openScene(ui.page);
    const touch = await finger(ui.page);
    await touch.send("touchStart", await centre(tile("ast_launch_checklist")));
    await touch.send(end);
    await expect.poll(openAsset).toBe("ast_launch_checklist");
  });
});

describe("the scene header in a narrow pane", () => {
  it("gathers the actions that do not fit into More actions, below 760 px", async () => {
    await ui.page.setViewportSize({ width: 700, height: 800 });
    await openScene(ui.page);
    const header = ui.page.locator(".scene-nav");
    for (const name of ["History", "Settings", "Copy share link"]) expect(await header.getByRole("button", { name, exact: true }).isVisible()).toBe(false);
    const more = header.getByRole("button", { name: "More actions" });
    const items = async () => {
      await more.click();
      const names = await ui.page.locator(".context-menu [role=menuitem]").allTextContents();
      return names;
    };
    // With a web widget on the scene, the languages follow.
    expect((await items()).slice(0, 5)).toEqual(["History", "Scene settings", "Copy share link", "Select widgets…", "Original"]);
    await expectAccessible(ui.page, { include: ".context-menu" });
    await ui.page.getByRole("menuitem", { name: "Select widgets…" }).click();
    await tile("ast_launch_checklist").click();
    expect(await tile("ast_launch_checklist").locator(".wt-anchor-badge").textContent()).toBe("A");
    expect(await items()).toContain("Done selecting");
    await ui.page.getByRole("menuitem", { name: "Done selecting" }).click();
    expect(await items()).toContain("Select widgets…");
    await ui.page.getByRole("menuitem", { name: "Copy share link" }).click();
    await expect.poll(() => ui.page.evaluate(() => navigator.clipboard.readText())).toMatch(new RegExp(`^${ui.stage.service.url}/share/`));
    for (const [item, key] of [["History", "history"], ["Scene settings", "settings"]]) {
      await openScene(ui.page);
      await items();
      await ui.page.getByRole("menuitem", { name: item }).click();
      await expect.poll(() => new URL(ui.page.url()).searchParams.get(key)).toBe("1");
    }
  }, 90_000);

  it("collapses by the pane's width: beside the docked job sheet the title stays whole", async () => {
    await openScene(ui.page);
    const header = ui.page.locator(".scene-nav");
    expect(await header.getByRole("button", { name: "More actions" }).isVisible()).toBe(false);
    await ui.page.locator(".jobs-strip-card").first().click();
    await ui.page.locator(".job-sheet .job-menu").waitFor();
    await header.getByRole("button", { name: "More actions" }).waitFor();
    expect(await header.getByRole("button", { name: "History", exact: true }).isVisible()).toBe(false);
    const title = header.locator(".scene-pane-title");
    expect(await title.evaluate((h) => h.scrollWidth <= h.clientWidth)).toBe(true);
  });
});

describe("public scene page", () => {
  it("shows the shared tiles read-only, without what the link hides, and reloads when the scene changes", async () => {
    const link = await shareUrl("scn_research");
    const withBearer: string[] = [];
    ui.page.on("request", (r) => {
      if (r.headers().authorization) withBearer.push(r.url());
    });
    await ui.page.goto(link);
    await ui.page.getByRole("heading", { name: "Customer research" }).waitFor();
    await ui.page.locator(".widget-grid-wrap.read-only .widget-slot").first().waitFor();
    const ids = await tileNames();
    expect(ids).toContain("ast_research_nps");
    expect(ids).not.toContain("ast_research_panel");
    expect(ids).not.toContain("ast_research_runner");
    expect(await ui.page.locator(".wt-menu-slot, .widget-resize-grip").count()).toBe(0);
    await expectAccessible(ui.page);

    await tile("ast_research_nps").click();
    await ui.page.locator(".asset-sheet, [role=dialog]").first().waitFor();

    const reloaded = ui.page.waitForEvent("load");
    await asUser("PUT", "/api/scenes/scn_research", { name: "Customer research, round two" });
    await reloaded;
    await ui.page.getByRole("heading", { name: "Customer research, round two" }).waitFor();
    expect(withBearer).toEqual([]);
  });

  it("shows the preview card, whose tiles open nothing", async () => {
    await ui.page.goto((await shareUrl("scn_research")) + "?preview=1");
    const card = ui.page.locator(".public-card");
    await card.getByRole("heading", { name: "Customer research" }).waitFor();
    expect(await card.locator(".public-count").textContent()).toBe(`${await ui.page.locator(".widget-slot").count()} assets`);
    await tile("ast_research_nps").click();
    expect(await ui.page.locator("[role=dialog]").count()).toBe(0);
    await expectAccessible(ui.page);
  });

  it("stays put in the static form, and says so when there is nothing to show", async () => {
    await ui.page.addInitScript(() => {
      (window as unknown as { __QUENRO_PUBLIC__: unknown }).__QUENRO_PUBLIC__ = {
        id: "scn_x", name: "Quiet scene", assets: [{ id: "r", type: "quenro/runner", name: "Runner" }],
      };
    });
    const streams: string[] = [];
    ui.page.on("request", (r) => {
      if (r.url().includes("/stream")) streams.push(r.url());
    });
    await ui.page.goto(ui.stage.app.url + "/share/abc");
    await ui.page.getByText("Nothing to show here yet.").waitFor();
    expect(streams).toEqual([]);
  });
});
