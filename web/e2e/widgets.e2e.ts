import { describe, expect, it } from "vitest";
import type { Frame, Locator, Page } from "playwright-core";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest } from "./harness";
import { expectFitsNarrow, PHONE_WIDTH } from "./narrow";

const ui = useBrowserTest(signedInPage);

const OPS = "/harbor-studio/studio-operations";
const LAUNCH = "/northwind-labs/spring-launch";

async function openScene(page: Page, at: string): Promise<void> {
  await page.goto(ui.stage.app.url + at);
  await page.locator(".widget-grid .wt").first().waitFor();
}

const query = () => new URL(ui.page.url()).searchParams;
const tile = (id: string) => ui.page.locator(`.wt[data-asset-id="${id}"]`);

// The widget page's own frame, once it has loaded.
async function widgetFrame(id: string): Promise<Frame> {
  await tile(id).locator(".wt-webview-frame.painted").waitFor();
  const handle = await tile(id).locator("iframe").elementHandle();
  return (await handle!.contentFrame())!;
}

// What the widget page heard from the app, message by message.
async function heard(frame: Frame, type: string): Promise<unknown[]> {
  const lines = await frame.locator("#quenro-log li").allTextContents();
  return lines.map((l) => JSON.parse(l)).filter((m) => m.type === type);
}

describe("web widgets on tiles", () => {
  it("turns a tap inside the widget into an anchor in select mode, and tells the frame", async () => {
    const page = ui.page;
    await openScene(page, LAUNCH);
    const frame = await widgetFrame("ast_launch_dashboard");
    await expect.poll(() => heard(frame, "quenro:setMode")).toEqual([{ type: "quenro:setMode", on: false }]);

    await page.getByRole("button", { name: "Select", exact: true }).click();
    await expect.poll(async () => (await heard(frame, "quenro:setMode")).at(-1)).toEqual({ type: "quenro:setMode", on: true });
    await frame.locator('[data-anchor="channel[search]"]').click();
    await expect.poll(async () => (await heard(frame, "quenro:setSelected")).at(-1)).toEqual({
      type: "quenro:setSelected",
      list: [{ anchor: "channel[search]", label: "A" }],
    });
    await expect(frame.locator(".part.selected .badge").textContent()).resolves.toBe("A");

    // The same message from any other window toggles nothing.
    const before = (await heard(frame, "quenro:setSelected")).length;
    await page.evaluate(() => window.postMessage({ type: "quenro:anchorTap", anchor: "channel[direct]" }, "*"));
    await frame.locator('[data-anchor="channel[search]"]').click();
    await expect.poll(async () => (await heard(frame, "quenro:setSelected")).at(-1)).toEqual({ type: "quenro:setSelected", list: [] });
    expect((await heard(frame, "quenro:setSelected")).length).toBe(before + 1);
    await expectAccessible(page, { include: ".widget-grid" });
  });

  it("tells a frame that loads again its mode, selection and language", async () => {
    const page = ui.page;
    await openScene(page, LAUNCH);
    const frame = await widgetFrame("ast_launch_dashboard");
    await page.getByRole("button", { name: "Select", exact: true }).click();
    await frame.locator('[data-anchor="channel[search]"]').click();
    await expect.poll(async () => (await heard(frame, "quenro:setSelected")).at(-1)).toEqual({
      type: "quenro:setSelected",
      list: [{ anchor: "channel[search]", label: "A" }],
    });

    // The widget's page reloads itself at the same address.
    await frame.evaluate(() => location.reload());
    await expect.poll(async () => [
      ...(await heard(frame, "quenro:setMode")),
      ...(await heard(frame, "quenro:setSelected")),
      ...(await heard(frame, "quenro:setTranslate")),
    ]).toEqual([
      { type: "quenro:setMode", on: true },
      { type: "quenro:setSelected", list: [{ anchor: "channel[search]", label: "A" }] },
      { type: "quenro:setTranslate", lang: null },
    ]);
  });

  it("opens the asset from the cover of a widget that takes no input, and from Expand of one that does", async () => {
    const page = ui.page;
    await openScene(page, OPS);
    await tile("ast_ops_capacity").getByRole("button", { name: "Team capacity" }).click();
    await expect.poll(() => query().get("asset")).toBe("ast_ops_capacity");
    await page.keyboard.press("Escape");
    await openScene(page, LAUNCH);
    await tile("ast_launch_dashboard").hover();
    await tile("ast_launch_dashboard").getByRole("button", { name: "Expand widget" }).click();
    await expect.poll(() => query().get("asset")).toBe("ast_launch_dashboard");
    await page.keyboard.press("Escape");
    await expect.poll(() => query().get("asset")).toBeNull();

    // Right after a reorder, Expand opens the widget all the same. (The
    // closing sheet takes the pointer until it is gone.)
    await page.locator(".asset-sheet").waitFor({ state: "detached" });
    await tile("ast_launch_budget").scrollIntoViewIfNeeded();
    const from = (await tile("ast_launch_budget").boundingBox())!;
    const to = (await tile("ast_launch_blockers").boundingBox())!;
    const reordered = page.waitForRequest((r) => r.method() === "PUT" && r.url().endsWith("/assets/reorder"));
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 12 });
    await page.mouse.up();
    await reordered;
    await tile("ast_launch_dashboard").hover();
    await tile("ast_launch_dashboard").getByRole("button", { name: "Expand widget" }).click();
    await expect.poll(() => query().get("asset")).toBe("ast_launch_dashboard");
  });

  it("hands the translation choice to every frame, and keeps it across a reload", async () => {
    const page = ui.page;
    await openScene(page, OPS);
    const frame = await widgetFrame("ast_ops_capacity");
    await expect.poll(() => heard(frame, "quenro:setTranslate")).toEqual([{ type: "quenro:setTranslate", lang: null }]);
    const picker = page.getByRole("combobox", { name: "Translate canvases" });
    await expect.poll(() => picker.locator("option").allTextContents()).toContain("Français");
    await expectAccessible(page, { include: ".scene-nav" });
    await expectAccessible(page, { include: ".widget-grid" });
    await picker.selectOption("fr");
    await expect.poll(async () => (await heard(frame, "quenro:setTranslate")).at(-1)).toEqual({ type: "quenro:setTranslate", lang: "fr" });
    await expect(frame.locator("#lang").textContent()).resolves.toBe("Traduit · fr");

    await page.reload();
    const again = await widgetFrame("ast_ops_capacity");
    await expect.poll(() => heard(again, "quenro:setTranslate")).toEqual([{ type: "quenro:setTranslate", lang: "fr" }]);
    await expect(page.getByRole("combobox", { name: "Translate canvases" })).toBeDefined();
    expect(await page.getByRole("combobox", { name: "Translate canvases" }).inputValue()).toBe("fr");
  });
});

describe("note tiles", () => {
  it("keep their first line clear of the menu button on a phone", async () => {
    const page = ui.page;
    await page.setViewportSize({ width: PHONE_WIDTH, height: 844 });
    await openScene(page, "/northwind-labs/press-kit");
    const note = tile("ast_press_boilerplate");
    await note.hover();
    await expect.poll(() => note.locator(".tile-menu-trigger").evaluate((b) => getComputedStyle(b).opacity)).toBe("1");
    // Every line of the note's text, against the button's box.
    const covered = await note.evaluate((wt) => {
      const button = wt.querySelector(".tile-menu-trigger")!.getBoundingClientRect();
      const walker = document.createTreeWalker(wt.querySelector(".wt-note")!, NodeFilter.SHOW_TEXT);
      const lines: string[] = [];
      for (let text = walker.nextNode(); text; text = walker.nextNode()) {
        const range = document.createRange();
        range.selectNodeContents(text);
        for (const line of range.getClientRects()) {
          if (line.left < button.right && line.right > button.left && line.top < button.bottom && line.bottom > button.top) lines.push(text.textContent!.slice(0, 40));
        }
      }
      return { lines, shown: walker.root.textContent!.length };
    });
    expect(covered.shown).toBeGreaterThan(80);
    expect(covered.lines).toEqual([]);
    await expectFitsNarrow(page);
  });
});

describe("asset sheet", () => {
  // Records the sheet's first animation, so a test can see where it grew from.
  async function recordAnimations(page: Page) {
    await page.addInitScript(() => {
      const original = Element.prototype.animate;
      (window as unknown as { grown: unknown[] }).grown = [];
      Element.prototype.animate = function (keyframes, options) {
        if (this instanceof HTMLElement && this.classList.contains("asset-sheet")) {
          (window as unknown as { grown: unknown[] }).grown.push((keyframes as Keyframe[])[0]!.transform);
        }
        return original.call(this, keyframes, options);
      };
    });
  }
  const animations = () => ui.page.evaluate(() => (window as unknown as { grown: string[] }).grown);
  // Waits until the sheet stands still: while it moves, a press on one of its
  // buttons may be let go beside it, and that is no click.
  const settled = (page: Page) => page.waitForFunction(() => document.querySelector(".asset-sheet")!.getAnimations().length === 0);
  // The contracts sheet on a wide window, once it has grown out of its tile.
  async function openContracts(page: Page): Promise<Locator> {
    await page.setViewportSize({ width: 1280, height: 800 });
    await openScene(page, `${OPS}?asset=ast_ops_contracts`);
    const sheet = page.locator(".asset-sheet");
    await sheet.waitFor();
    await settled(page);
    return sheet;
  }

  it("grows out of its tile, shows the widget data in full and closes with Escape", async () => {
    const page = ui.page;
    await recordAnimations(page);
    await openScene(page, OPS);
    await tile("ast_ops_rota").locator(".wt-surface").click({ position: { x: 40, y: 20 } });
    const sheet = page.getByRole("dialog", { name: "Studio rota" });
    await sheet.waitFor();
    expect(query().get("asset")).toBe("ast_ops_rota");
    expect((await animations())[0]).toMatch(/^translate\(.+px, .+px\) scale\(0\.\d+\)$/);
    await expect(sheet.locator(".sheet-table tbody tr").count()).resolves.toBe(3);
    await expect(sheet.locator(".sheet-table-footer").textContent()).resolves.toBe("Showing 3 of 5 rows");
    await expectAccessible(page, { include: ".asset-sheet" });
    await expectFitsNarrow(page);

    // Rows are context in the scene: a click selects one.
    await sheet.locator('tr[data-anchor="row[tue]"]').click();
    await expect(sheet.locator('tr[data-anchor="row[tue]"]').getAttribute("class")).resolves.toContain("selected");

    await page.keyboard.press("Escape");
    await expect.poll(() => query().get("asset")).toBeNull();
    await page.locator(".asset-sheet").waitFor({ state: "detached" });
    expect(await animations()).toHaveLength(2);
  });

  it("opens from the address with a slight zoom when no tile stands for the asset", async () => {
    const page = ui.page;
    await recordAnimations(page);
    await openScene(page, OPS);
    await page.evaluate(() => {
      document.querySelector('[data-asset-id="ast_ops_runbook"]')!.removeAttribute("data-asset-id");
      const url = new URL(location.href);
      url.searchParams.set("asset", "ast_ops_runbook");
      history.pushState(null, "", url);
      window.dispatchEvent(new Event("quenro:urlchange"));
    });
    const sheet = page.getByRole("dialog", { name: "Release runbook" });
    await sheet.waitFor();
    expect(await animations()).toEqual(["scale(0.97)"]);
    await expect(sheet.locator("pre.markdown-code code.language-typescript .mh-keyword").first().textContent()).resolves.toBe("export");
    await expect(sheet.locator(".markdown th").evaluateAll((cells) => cells.map((c) => (c as HTMLElement).style.textAlign))).resolves.toEqual([
      "left",
      "center",
      "right",
    ]);
  });

  it("docks to the right edge and comes back full size", async () => {
    const page = ui.page;
    const sheet = await openContracts(page);
    const zoomed = await sheet.boundingBox();
    expect([Math.round(zoomed!.width), Math.round(zoomed!.height)]).toEqual([Math.round(1280 * 0.92), Math.round(800 * 0.92)]);

    await page.getByRole("button", { name: "Dock to sidebar" }).click();
    await expect.poll(() => sheet.getAttribute("class")).toContain("asset-sheet-docked");
    await settled(page);
    const docked = await sheet.boundingBox();
    expect([docked!.x + docked!.width, docked!.width, docked!.height]).toEqual([1280, 460, 800]);
    expect(await page.locator(".asset-sheet-backdrop").count()).toBe(0);
    expect(await page.locator(".app-shell").evaluate((e) => getComputedStyle(e).marginRight)).toBe("460px");
    await expect(page.getByRole("button", { name: "Show full size" }).getAttribute("aria-pressed")).resolves.toBe("true");
    await expectAccessible(page, { include: ".asset-sheet" });

    await page.getByRole("button", { name: "Show full size" }).click();
    await expect.poll(() => sheet.getAttribute("class")).toContain("asset-sheet-zoom");
    await settled(page);
    await page.getByRole("button", { name: "Dock to sidebar" }).click();
    await expect.poll(() => sheet.getAttribute("class")).toContain("asset-sheet-docked");
    // Closed while it may still slide into the dock, so from the keyboard:
    // Enter reaches the button wherever it is drawn.
    await page.getByRole("button", { name: "Close" }).press("Enter");
    await page.locator(".asset-sheet").waitFor({ state: "detached" });
    // Closing returns the sheet to its zoomed form for the next asset.
    await tile("ast_ops_hours").locator(".wt-surface").click();
    await expect.poll(() => sheet.getAttribute("class")).toContain("asset-sheet-zoom");
    await expect(sheet.locator(".sheet-stat-primary").textContent()).resolves.toBe("126");
  });

  it("finishes closing when Dock is pressed while it shrinks", async () => {
    const page = ui.page;
    const sheet = await openContracts(page);
    // Every animation from here on starts held, so the sheet is still
    // shrinking when Dock is pressed, however slow the machine.
    await page.evaluate(() => {
      const animate = Element.prototype.animate;
      Element.prototype.animate = function (keyframes, options) {
        const animation = animate.call(this, keyframes, options);
        animation.pause();
        return animation;
      };
    });
    await page.getByRole("button", { name: "Close" }).click();
    await expect.poll(() => query().get("asset")).toBeNull();
    await page.getByRole("button", { name: "Dock to sidebar" }).click();
    expect(await sheet.getAttribute("class")).toContain("asset-sheet-zoom");
    await page.evaluate(() => document.querySelector(".asset-sheet")!.getAnimations().forEach((a) => a.play()));
    await sheet.waitFor({ state: "detached" });
  });

  it("frames a web widget without messages and without a health dot", async () => {
    const page = ui.page;
    await openScene(page, `${OPS}?asset=ast_ops_capacity`);
    const sheet = page.getByRole("dialog", { name: "Team capacity" });
    await sheet.locator(".sheet-webview-iframe.painted").waitFor();
    const frame = (await sheet.locator("iframe").elementHandle())!.contentFrame();
    await expect((await frame)!.locator("h1").textContent()).resolves.toContain("Team capacity");
    expect(await (await frame)!.locator("#quenro-log li").count()).toBe(0);
    expect(await sheet.locator(".asset-sheet-health-dot").count()).toBe(0);
    expect(await sheet.locator("iframe").getAttribute("sandbox")).toBe("allow-scripts allow-same-origin allow-popups allow-forms");
    await expectAccessible(page, { include: ".asset-sheet" });
  });
});

describe("stacked sheets", () => {
  it("keeps the page behind still until the last of two open sheets closes", async () => {
    const page = ui.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    await openScene(page, `${LAUNCH}?job=job_announce`);
    await page.locator(".job-sheet.job-sheet-docked").waitFor();
    const still = () => page.evaluate(() => document.body.classList.contains("sheet-open"));
    await tile("ast_launch_checklist").locator(".wt-surface").click();
    await page.locator(".asset-sheet").waitFor();
    expect(await still()).toBe(true);

    await page.keyboard.press("Escape");
    await page.locator(".asset-sheet").waitFor({ state: "detached" });
    expect(await page.locator(".job-sheet").count()).toBe(1);
    expect(await still()).toBe(true);

    await page.keyboard.press("Escape");
    await page.locator(".job-sheet").waitFor({ state: "detached" });
    expect(await still()).toBe(false);
  });
});
