import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(signedInPage);

const query = () => new URL(ui.page.url()).searchParams;
const title = () => ui.page.locator(".scene-pane-title").textContent();
const rowNames = () => ui.page.locator(".scene-list button.scene-row .scene-row-name").allTextContents();

async function openApp(page: Page, at = "/northwind-labs/spring-launch"): Promise<void> {
  await page.goto(ui.stage.app.url + at);
  await page.locator(".scene-pane-title").waitFor();
}

// The world's members and usage open from its settings sheet.
async function openWorldSheet(page: Page, row: "Members" | "Usage") {
  await page.getByTitle("Switch world (Northwind Labs)").click();
  await page.getByRole("button", { name: "World settings" }).click();
  await page.getByRole("dialog", { name: "Scene settings" }).getByRole("button", { name: row }).click();
  return page.getByRole("dialog", { name: row });
}

async function openSceneSettings(page: Page, name: string) {
  await page.locator("button.scene-row", { hasText: name }).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Settings" }).click();
  return page.getByRole("dialog", { name: "Scene settings" });
}

describe("search sheet", () => {
  it("asks only for the latest query, is worked by keyboard and leads to the result", async () => {
    const page = ui.page;
    const asked: string[] = [];
    page.on("request", (r) => {
      const url = new URL(r.url());
      if (url.pathname === "/api/search") asked.push(url.searchParams.get("q")!);
    });
    const installed = Date.now();
    await page.clock.install({ time: installed });
    await openApp(page);
    await page.keyboard.press("Control+k");
    const sheet = page.getByRole("dialog", { name: "Search" });
    const input = sheet.getByRole("combobox", { name: "Search" });
    await expect.poll(() => input.evaluate((el) => el === document.activeElement)).toBe(true);
    await sheet.getByText("Search your workspace").waitFor();
    await expectAccessible(page, { include: ".search-sheet" });
    await expectFitsNarrow(page);

    // The keys go in 30 ms apart on the page's own clock, as a quick typist's
    // do, however slowly this machine types: the clock stands still between
    // them. Then a second passes, well past the search's wait. The clock
    // stops at a time that it, running since the install, cannot have reached.
    await page.clock.pauseAt(installed + 10 * 60_000);
    for (const key of "launch") {
      await input.press(key);
      await page.clock.runFor(30);
    }
    expect(await input.inputValue()).toBe("launch");
    await page.clock.runFor(1000);
    await page.clock.resume();
    await sheet.getByRole("option").first().waitFor();
    expect(asked).toEqual(["launch"]);
    expect(query().get("q")).toBe("launch");
    await sheet.getByRole("status").filter({ hasText: /\d+ results/ }).waitFor();

    const options = sheet.getByRole("option");
    const count = await options.count();
    const selected = () => sheet.locator('[role="option"][aria-selected="true"] .search-result-title').textContent();
    expect(await selected()).toBe(await options.first().locator(".search-result-title").textContent());
    await input.press("ArrowUp");
    expect(await input.getAttribute("aria-activedescendant")).toBe("search-result-0");
    for (let i = 0; i < count + 2; i++) await input.press("ArrowDown");
    expect(await input.getAttribute("aria-activedescendant")).toBe(`search-result-${count - 1}`);
    await expectAccessible(page, { include: ".search-sheet" });

    // Groups come in their fixed order; the checklist asset opens its scene with the asset key.
    const labels = await sheet.locator(".search-group-label").allTextContents();
    expect(labels).toEqual(["Scenes", "Assets", "Jobs"]);
    await input.fill("checklist");
    await expect.poll(() => sheet.getByRole("option").count()).toBe(1);
    await sheet.getByRole("option", { name: /Launch checklist/ }).waitFor();
    await input.press("Enter");
    await sheet.waitFor({ state: "detached" });
    expect(new URL(page.url()).pathname).toBe("/northwind-labs/spring-launch");
    expect(Object.fromEntries(query())).toEqual({ asset: "ast_launch_checklist" });
  });

  it("says when nothing matches and closes on Escape with both keys removed", async () => {
    const page = ui.page;
    await openApp(page, "/northwind-labs/spring-launch?search=1&q=zzzz");
    const sheet = page.getByRole("dialog", { name: "Search" });
    await sheet.locator(".search-empty-title", { hasText: "No matches" }).waitFor();
    await sheet.getByText("Try a different query.").waitFor();
    expect(await sheet.getByRole("status").textContent()).toBe("No matches");
    await page.keyboard.press("Escape");
    await sheet.waitFor({ state: "detached" });
    expect(new URL(page.url()).search).toBe("");
  });
});

describe("create sheet", () => {
  it("creates a world with the suggested glyph and then a scene in it", async () => {
    const page = ui.page;
    const created: unknown[] = [];
    page.on("request", (r) => {
      if (r.method() === "POST" && /\/api\/(worlds|scenes)$/.test(new URL(r.url()).pathname)) created.push(r.postDataJSON());
    });
    await openApp(page);
    await page.getByTitle("Switch world (Northwind Labs)").click();
    await page.getByRole("button", { name: "New world" }).click();
    const sheet = page.getByRole("dialog", { name: "New World" });
    const create = sheet.getByRole("button", { name: "Create" });
    expect(await create.isDisabled()).toBe(true);
    await sheet.getByLabel("Name").fill("Design studio");
    // The suggestion tints the glyph button.
    await expect.poll(() => sheet.getByRole("button", { name: "Icon and color" }).evaluate((el) => getComputedStyle(el).color)).toBe("rgb(236, 72, 153)");
    await expectAccessible(page, { include: ".create-scene-sheet" });
    await expectFitsNarrow(page);
    await sheet.getByLabel("Name").press("Enter");
    await sheet.waitFor({ state: "detached" });
    await page.waitForURL(/\/design-studio$/);
    expect(created).toEqual([{ name: "Design studio", iconName: "paintbrush.pointed", tint: "ec4899" }]);
    await page.getByText("Select a scene to get started.").waitFor();

    // A scene in the new world, its glyph picked before any suggestion: no tint is sent.
    await page.getByRole("button", { name: "New scene" }).click();
    const sceneSheet = page.getByRole("dialog", { name: "New Scene" });
    await sceneSheet.getByRole("button", { name: "Icon and color" }).click();
    await sceneSheet.getByLabel("Name").fill("  Research notes ");
    await sceneSheet.getByRole("button", { name: "Create" }).click();
    await page.waitForURL(/\/design-studio\/research-notes$/);
    await expect.poll(title).toBe("Research notes");
    expect(await rowNames()).toEqual(["Research notes"]);
    expect(created[1]).toMatchObject({ name: "Research notes", iconName: "cube" });
    expect(created[1]).not.toHaveProperty("tint");
    expect(typeof (created[1] as { parentId: unknown }).parentId).toBe("string");
  });

  it("shows the service's refusal and keeps the sheet open", async () => {
    const page = ui.page;
    await openApp(page);
    await ui.stage.service.control("POST", "/__test/fail", { path: "/api/scenes", method: "POST", status: 403, body: "Scene limit reached" });
    await page.getByRole("button", { name: "New scene" }).click();
    const sheet = page.getByRole("dialog", { name: "New Scene" });
    await sheet.getByLabel("Name").fill("One too many");
    await sheet.getByRole("button", { name: "Create" }).click();
    await sheet.getByRole("alert").filter({ hasText: "Scene limit reached" }).waitFor();
    expect(await sheet.getByRole("button", { name: "Create" }).isEnabled()).toBe(true);
  });
});

describe("settings sheet", () => {
  it("renames on leaving the field, puts the saved name back on Escape and keeps a context typed before closing", async () => {
    const page = ui.page;
    await openApp(page);
    let sheet = await openSceneSettings(page, "Customer research");
    const name = sheet.getByRole("textbox", { name: "Scene name" });
    await expectAccessible(page, { include: ".settings-sheet" });
    await expectFitsNarrow(page);

    await name.fill("User research");
    await name.press("Enter");
    await expect.poll(rowNames).toContain("User research");

    // Blank names are not saved; Escape restores the last saved name and closes the sheet.
    await name.fill("   ");
    await sheet.getByRole("switch", { name: "Job completion alerts" }).focus();
    await name.fill("Not this");
    await name.press("Escape");
    await sheet.waitFor({ state: "detached" });
    expect(await rowNames()).toContain("User research");

    sheet = await openSceneSettings(page, "User research");
    expect(await sheet.getByRole("textbox", { name: "Scene name" }).inputValue()).toBe("User research");
    const context = sheet.getByRole("textbox", { name: "Context for AI" });
    await context.fill("Quote customers verbatim.");
    await page.keyboard.press("Escape");
    await sheet.waitFor({ state: "detached" });

    await page.reload();
    sheet = await openSceneSettings(page, "User research");
    expect(await sheet.getByRole("textbox", { name: "Context for AI" }).inputValue()).toBe("Quote customers verbatim.");
    const approval = sheet.getByRole("switch", { name: "Require approval for actions" });
    const before = await approval.getAttribute("aria-checked");
    await approval.click();
    await sheet.getByRole("button", { name: "Done" }).waitFor();
    await sheet.getByRole("button", { name: "Done" }).click();
    await page.reload();
    sheet = await openSceneSettings(page, "User research");
    expect(await sheet.getByRole("switch", { name: "Require approval for actions" }).getAttribute("aria-checked")).not.toBe(before);
  });

  it("shows a failed save and leaves the switch as set", async () => {
    const page = ui.page;
    await openApp(page);
    const sheet = await openSceneSettings(page, "Spring launch");
    await ui.stage.service.control("POST", "/__test/fail", { path: "/api/scenes/scn_launch", method: "PUT", status: 500, body: "Settings are read-only" });
    const visible = sheet.getByRole("switch", { name: "Visible to all world members" });
    await visible.click();
    await sheet.getByRole("alert").filter({ hasText: "Settings are read-only" }).waitFor();
    expect(await visible.getAttribute("aria-checked")).toBe("false");
  });
});

describe("members and usage sheets", () => {
  it("invites by e-mail, adds a GitHub user, removes a member and never offers to remove the owner", async () => {
    const page = ui.page;
    await openApp(page);
    const sheet = await openWorldSheet(page, "Members");
    await sheet.getByText("Members · 3").waitFor();
    await sheet.getByText("Suggested").waitFor();
    await expectAccessible(page, { include: ".members-sheet" });
    await expectFitsNarrow(page);
    const rows = sheet.locator(".member-row:has(.member-role)");
    expect(await rows.filter({ hasText: "owner" }).getByRole("button", { name: "Remove member" }).count()).toBe(0);
    await sheet.getByText("katherine@example.com · pending").waitFor();

    const input = sheet.getByRole("textbox", { name: /Invite by e-mail/ });
    await input.fill("lin@example.com");
    await sheet.getByText("An invite link will be sent.").waitFor();
    await sheet.getByRole("button", { name: "Invite lin@example.com" }).click();
    await sheet.getByText("Members · 4").waitFor();
    expect(await input.inputValue()).toBe("");

    await input.fill("tor");
    await sheet.getByText("GitHub users").waitFor();
    await expectAccessible(page, { include: ".members-sheet" });
    await sheet.getByRole("button", { name: "Add torvalds" }).click();
    await sheet.getByText("Members · 5").waitFor();

    await rows.filter({ hasText: "Grace Hopper" }).getByRole("button", { name: "Remove member" }).click();
    await sheet.getByText("Members · 4").waitFor();
    await page.reload();
    await openWorldSheet(page, "Members");
    await sheet.getByText("Members · 4").waitFor();
    expect(await rows.locator(".member-name").allTextContents()).toEqual(["Ada Lovelace", "Katherine Johnson", "lin", "torvalds"]);
  });

  it("shows the world's usage by period with totals and breakdowns", async () => {
    const page = ui.page;
    const periods: string[] = [];
    page.on("request", (r) => {
      const url = new URL(r.url());
      if (url.pathname === "/api/usage") periods.push(url.search);
    });
    await openApp(page);
    const sheet = await openWorldSheet(page, "Usage");
    await sheet.getByText("By Day").waitFor();
    expect(await sheet.locator(".usage-day").count()).toBe(14);
    expect(await sheet.getByRole("radio", { name: "Month" }).getAttribute("aria-checked")).toBe("true");
    await sheet.getByText("Includes estimated costs").waitFor();
    await expectAccessible(page, { include: ".usage-sheet" });
    await expectFitsNarrow(page);

    // A provider with two accounts opens to show them.
    const anthropic = sheet.getByRole("button", { name: /Anthropic/ });
    await anthropic.click();
    await sheet.getByText("Personal key").waitFor();
    expect(await anthropic.getAttribute("aria-expanded")).toBe("true");

    await sheet.getByRole("radio", { name: "Today" }).click();
    await sheet.locator(".usage-total").waitFor();
    await expect.poll(() => sheet.getByText("By Day").count()).toBe(0);
    expect(await sheet.locator(".usage-total").textContent()).toMatch(/^\$\d+\.\d{2,4}$/);
    expect(periods).toEqual([
      "?scope=org&id=wld_northwind&period=month&breakdown=all",
      "?scope=org&id=wld_northwind&period=day&breakdown=all",
    ]);
  });
});
