import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(signedInPage);

async function openBrowser(page: Page) {
  await page.goto(ui.stage.app.url + "/northwind-labs/spring-launch?add=1");
  const sheet = page.getByRole("dialog", { name: "Add Assets" });
  await sheet.locator(".ab-provider-tile:not(.placeholder)").first().waitFor();
  return sheet;
}

const tile = (sheet: ReturnType<Page["getByRole"]>, name: string) => sheet.locator(".ab-provider-tile", { hasText: name });
const row = (sheet: ReturnType<Page["getByRole"]>, name: string) => sheet.locator(".ab-item-row", { hasText: name });
const ticked = (sheet: ReturnType<Page["getByRole"]>, name: string) => row(sheet, name).getAttribute("aria-pressed");

describe("integrations browser", () => {
  it("shows the providers, dims those still to connect and finds one by an asset type's name", async () => {
    const page = ui.page;
    const sheet = await openBrowser(page);
    await expectAccessible(page, { include: ".asset-browser-sheet" });
    await expectFitsNarrow(page);
    expect(await tile(sheet, "Figma").getAttribute("class")).toContain("dimmed");
    expect(await tile(sheet, "GitHub").getAttribute("class")).not.toContain("dimmed");
    expect(await tile(sheet, "Webhooks").getAttribute("class")).not.toContain("dimmed");
    expect(await sheet.locator(".ab-count").textContent()).toBe("10+");

    const search = sheet.getByRole("searchbox", { name: "Search providers and assets" });
    await search.fill("spreadsheets");
    expect(await sheet.locator(".ab-provider-name").allTextContents()).toEqual(["Google Sheets"]);
    await search.fill("zebra");
    await sheet.getByText('No providers match "zebra".').waitFor();
  });

  it("adds an item to the scene, shows it ticked when opened again and removes it, restoring the tick when removal fails", async () => {
    const page = ui.page;
    let sheet = await openBrowser(page);
    await tile(sheet, "GitHub").click();
    expect(await sheet.getByRole("tab", { name: "Repositories" }).getAttribute("aria-selected")).toBe("true");
    await row(sheet, "northwind/app").waitFor();
    await expectAccessible(page, { include: ".asset-browser-sheet" });

    const created = page.waitForResponse((r) => r.request().method() === "POST" && r.url().endsWith("/api/scenes/scn_launch/assets"));
    await row(sheet, "northwind/app").click();
    const asset = (await (await created).json()) as { id: string; type: string; external_id: string };
    expect([asset.type, asset.external_id]).toEqual(["github/repository", "northwind/app"]);
    await expect.poll(() => ticked(sheet, "northwind/app")).toBe("true");

    // Opened afresh, the tick comes from the scene's own assets.
    await sheet.getByRole("button", { name: "Done" }).click();
    await page.goto(ui.stage.app.url + "/northwind-labs/spring-launch?add=1");
    sheet = page.getByRole("dialog", { name: "Add Assets" });
    await tile(sheet, "GitHub").click();
    await expect.poll(() => ticked(sheet, "northwind/app")).toBe("true");

    await ui.stage.service.control("POST", "/__test/fail", { path: `/api/scenes/scn_launch/assets/${asset.id}`, method: "DELETE", status: 500, body: "Asset is locked" });
    await row(sheet, "northwind/app").click();
    await sheet.getByRole("alert").filter({ hasText: "Asset is locked" }).waitFor();
    expect(await ticked(sheet, "northwind/app")).toBe("true");

    await row(sheet, "northwind/app").click();
    await expect.poll(() => ticked(sheet, "northwind/app")).toBe("false");
    await page.goto(ui.stage.app.url + "/northwind-labs/spring-launch?add=1");
    await tile(sheet, "GitHub").click();
    await row(sheet, "northwind/app").waitFor();
    expect(await ticked(sheet, "northwind/app")).toBe("false");
  });

  it("disconnects an item at the provider after asking with the provider's own question", async () => {
    const page = ui.page;
    const sheet = await openBrowser(page);
    await tile(sheet, "GitHub").click();
    const questions: string[] = [];
    page.on("dialog", (d) => {
      questions.push(d.message());
      void d.accept();
    });
    await sheet.getByRole("button", { name: "Actions for northwind/site" }).click();
    await page.getByRole("menuitem", { name: "Disconnect" }).click();
    await row(sheet, "northwind/site").waitFor({ state: "detached" });
    expect(questions).toEqual(["Disconnect this repository from Quenro? It stays on GitHub."]);
    expect(await sheet.locator(".ab-item-name").allTextContents()).toEqual(["northwind/app", "northwind/design-system"]);
  });

  it("keeps an item's menus shut while an action on it runs", async () => {
    const page = ui.page;
    const sheet = await openBrowser(page);
    await tile(sheet, "GitHub").click();
    await row(sheet, "northwind/app").waitFor();
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    await page.route("**/api/scenes/scn_launch/assets", async (route) => {
      await held;
      await route.continue();
    });
    await row(sheet, "northwind/app").click();
    await row(sheet, "northwind/app").getByText("Adding…").waitFor();
    const item = sheet.locator(".ab-item", { hasText: "northwind/app" });
    expect(await sheet.getByRole("button", { name: "Actions for northwind/app" }).isDisabled()).toBe(true);
    await item.dispatchEvent("contextmenu", { bubbles: true, cancelable: true });
    expect(await page.getByRole("menu").count()).toBe(0);

    release();
    await expect.poll(() => ticked(sheet, "northwind/app")).toBe("true");
    await item.dispatchEvent("contextmenu", { bubbles: true, cancelable: true });
    await page.getByRole("menuitem", { name: "Disconnect" }).waitFor();
  });

  it("creates an item through the service's form, showing fields only while they apply", async () => {
    const page = ui.page;
    const sheet = await openBrowser(page);
    await tile(sheet, "Webhooks").click();
    await sheet.getByText("No endpoints yet.").waitFor();
    await sheet.getByRole("button", { name: /Add endpoint/ }).click();
    const form = sheet.getByRole("form", { name: "Add endpoint" });
    expect(await sheet.locator(".settings-head-title").textContent()).toBe("Add endpoint");
    expect(await form.getByLabel("Retries").inputValue()).toBe("3");
    expect(await form.getByLabel("Signing secret").getAttribute("type")).toBe("password");
    expect(await form.getByLabel("Headers", { exact: true }).count()).toBe(0);
    await form.getByRole("switch", { name: "Custom headers" }).click();
    expect(await form.getByLabel("Headers", { exact: true }).getAttribute("placeholder")).toBe("(code field — limited support)");
    await expectAccessible(page, { include: ".asset-browser-sheet" });

    await form.getByLabel("Name", { exact: true }).fill("Deploys");
    await form.getByRole("button", { name: "Add endpoint" }).click();
    await form.getByRole("alert").filter({ hasText: "Address is required" }).waitFor();
    await form.getByLabel("Address *").fill("https://hooks.example/deploys");
    await form.getByRole("button", { name: "Add endpoint" }).click();
    await row(sheet, "Deploys").waitFor();
    await expect.poll(() => ticked(sheet, "Deploys")).toBe("true");
  });

  it("connects an account in a new browser window and follows it by reloading the lists", async () => {
    const page = ui.page;
    const sheet = await openBrowser(page);
    await tile(sheet, "Figma").click();
    await sheet.getByText("Connect Figma to browse files.").waitFor();
    await sheet.getByRole("button", { name: /Connect Figma/ }).click();
    await sheet.getByText("Sign in to browse your design files").waitFor();
    await expectAccessible(page, { include: ".asset-browser-sheet" });

    const popup = page.context().waitForEvent("page");
    await sheet.getByRole("button", { name: "Connect Figma", exact: true }).click();
    const signIn = await popup;
    await signIn.waitForLoadState();
    const address = new URL(signIn.url());
    expect(address.pathname).toBe("/auth/figma");
    expect([...address.searchParams.keys()]).toEqual(["orgId", "token", "client"]);
    expect(address.searchParams.get("orgId")).toBe("wld_northwind");
    expect(await signIn.evaluate(() => [window.opener, document.referrer])).toEqual([null, ""]);
    await signIn.getByText("Figma connected").waitFor();

    // The next reload sees the connection and goes back to Figma with its files.
    await row(sheet, "Brand refresh").waitFor({ timeout: 5_000 });
    expect(await sheet.getByRole("heading", { name: "Figma" }).count()).toBe(1);
    await sheet.getByRole("button", { name: "Back" }).click();
    await expect.poll(() => tile(sheet, "Figma").getAttribute("class")).not.toContain("dimmed");
  });
});
