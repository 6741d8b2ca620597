import { describe, expect, it } from "vitest";
import { expectAccessible } from "./axe";
import { signedInPage, stored, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(signedInPage);

const path = () => new URL(ui.page.url()).pathname;
const historyLength = () => ui.page.evaluate(() => history.length);
const title = () => ui.page.locator(".scene-pane-title").textContent();
const currentRow = () => ui.page.locator('.scene-row[aria-current="page"] .scene-row-name').textContent();
const rowNames = () => ui.page.locator(".scene-list button.scene-row .scene-row-name").allTextContents();

// The history length once the page has loaded, before the app has had its
// world list: replacements made after it must not add entries.
let loadedHistory = 0;

async function openApp(at: string): Promise<void> {
  await ui.page.goto(ui.stage.app.url + at);
  loadedHistory = await historyLength();
  await ui.page.locator(".account-button").waitFor();
}

describe("app shell", () => {
  // A world address of another user (left there by a sign-out) counts as the root.
  it.each(["/", "/index.html", "/someone-elses-world"])("opens the first world's first scene from %s without new history entries", async (at) => {
    await openApp(at);
    await ui.page.waitForURL(/\/northwind-labs\/[\w-]+$/);
    const names = await rowNames();
    await expect.poll(title).toBe(names[0]);
    expect(await currentRow()).toBe(names[0]);
    expect(await historyLength()).toBe(loadedHistory);
    expect(await stored(ui.page, "quenro.lastRootId")).toBe("wld_northwind");
    await expectAccessible(ui.page);
    await expectFitsNarrow(ui.page);
  });

  it("starts from the last chosen world at /home", async () => {
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.evaluate(() => localStorage.setItem("quenro.lastRootId", "wld_harbor"));
    await openApp("/home");
    await ui.page.waitForURL(/\/harbor-studio\/[\w-]+$/);
  });

  it("moves between scenes and worlds and reloads on a scene path", async () => {
    await openApp("/");
    await ui.page.waitForURL(/\/northwind-labs\/[\w-]+$/);
    const second = (await rowNames())[1];
    await ui.page.locator("button.scene-row", { hasText: second }).click();
    await expect.poll(title).toBe(second);
    expect(await currentRow()).toBe(second);
    const scenePath = path();
    expect(await historyLength()).toBe(loadedHistory + 1);

    await ui.page.getByTitle("Switch world (Northwind Labs)").click();
    await ui.page.getByRole("menuitemradio", { name: "Harbor Studio" }).click();
    await ui.page.waitForURL(/\/harbor-studio\/[\w-]+$/);
    await expect.poll(title).toBe((await rowNames())[0]);
    expect(await stored(ui.page, "quenro.lastRootId")).toBe("wld_harbor");

    await ui.page.goBack();
    await ui.page.waitForURL((url) => url.pathname === scenePath);
    await expect.poll(title).toBe(second);

    await ui.page.reload();
    await expect.poll(title).toBe(second);
    expect(path()).toBe(scenePath);
    expect(await currentRow()).toBe(second);
  });

  it("archives the open scene and shows the first remaining one", async () => {
    await openApp("/");
    await ui.page.waitForURL(/\/northwind-labs\/[\w-]+$/);
    const [first, second] = await rowNames();
    await ui.page.locator("button.scene-row", { hasText: first }).click({ button: "right" });
    await ui.page.getByRole("menuitem", { name: "Archive" }).click();
    await expect.poll(title).toBe(second);
    expect(await rowNames()).not.toContain(first);
    await ui.page.reload();
    await ui.page.locator("button.scene-row").first().waitFor();
    expect(await rowNames()).not.toContain(first);
  });

  it("toggles the search sheet with Ctrl+K through the address", async () => {
    // Chromium may fold history entries a page adds, so count the page's own
    // history calls: each toggle must push exactly one entry and replace none.
    await ui.page.addInitScript(() => {
      const calls: string[] = [];
      (window as unknown as { historyCalls: string[] }).historyCalls = calls;
      for (const name of ["pushState", "replaceState"] as const) {
        const original = history[name].bind(history);
        history[name] = (...args: Parameters<History["pushState"]>) => {
          calls.push(name);
          original(...args);
        };
      }
    });
    const historyCalls = () => ui.page.evaluate(() => (window as unknown as { historyCalls: string[] }).historyCalls.splice(0));
    await openApp("/");
    await ui.page.waitForURL(/\/northwind-labs\/[\w-]+$/);
    await ui.page.locator(".scene-pane-title").waitFor();
    await historyCalls();
    await ui.page.keyboard.press("Control+k");
    await ui.page.getByRole("dialog", { name: "Search" }).waitFor();
    expect(new URL(ui.page.url()).searchParams.get("search")).toBe("1");
    expect(await historyCalls()).toEqual(["pushState"]);
    await ui.page.keyboard.press("Control+K");
    await ui.page.getByRole("dialog", { name: "Search" }).waitFor({ state: "detached" });
    expect(new URL(ui.page.url()).search).toBe("");
    expect(await historyCalls()).toEqual(["pushState"]);
  });

  it("resizes the sidebar within bounds and remembers the width", async () => {
    await openApp("/");
    const divider = ui.page.locator(".sidebar-divider");
    const box = (await divider.boundingBox())!;
    await ui.page.mouse.move(box.x + 2, box.y + 200);
    await ui.page.mouse.down();
    await ui.page.mouse.move(box.x + 600, box.y + 200, { steps: 5 });
    await ui.page.mouse.up();
    expect(await stored(ui.page, "quenro.sidebarWidth")).toBe("420");
    expect((await ui.page.locator(".sidebar").boundingBox())!.width).toBe(420);
    await divider.dblclick();
    expect(await stored(ui.page, "quenro.sidebarWidth")).toBe("240");
  });

  it("turns the sidebar into a drawer in a narrow window", async () => {
    await ui.page.setViewportSize({ width: 600, height: 800 });
    await openApp("/");
    await ui.page.waitForURL(/\/northwind-labs\/[\w-]+$/);
    const shell = ui.page.locator(".app-shell");
    expect(await shell.getAttribute("class")).not.toContain("drawer-open");
    await ui.page.getByRole("button", { name: "Show scenes" }).click();
    expect(await shell.getAttribute("class")).toContain("drawer-open");
    const second = (await rowNames())[1];
    await ui.page.locator("button.scene-row", { hasText: second }).click();
    await expect.poll(() => shell.getAttribute("class")).not.toContain("drawer-open");
    await ui.page.getByRole("button", { name: "Show scenes" }).click();
    await ui.page.keyboard.press("Escape");
    await expect.poll(() => shell.getAttribute("class")).not.toContain("drawer-open");
  });

  it("logs an opener failure for What's new outside the shell", async () => {
    await openApp("/");
    const logged = ui.page.waitForEvent("console", (m) => m.text().startsWith("[opener]"));
    await ui.page.locator(".account-button").click();
    await ui.page.getByRole("menuitem", { name: /What's new/ }).click();
    await logged;
    expect(await ui.page.getByRole("menu").count()).toBe(0);
  });

  it("shows a failed world list in the scene list and keeps the picker off", async () => {
    await ui.stage.service.control("POST", "/__test/fail", { method: "GET", path: "/api/worlds", status: 503, body: "worlds are resting" });
    await openApp("/");
    await expect.poll(() => ui.page.locator(".scene-list .error").textContent()).toBe("worlds are resting");
    expect(await ui.page.getByTitle("Switch world").isDisabled()).toBe(true);
  });

  it("brings an archived scene back when the service refuses", async () => {
    await openApp("/");
    await ui.page.waitForURL(/\/northwind-labs\/[\w-]+$/);
    const [, second] = await rowNames();
    const sceneId = await ui.page.evaluate(
      async ([server, name]) => {
        const token = localStorage.getItem("quenro.token");
        const headers = { Authorization: `Bearer ${token}` };
        const worlds = await (await fetch(`${server}/api/worlds`, { headers })).json();
        const scenes = await (await fetch(`${server}/api/scenes/${worlds[0].id}/children`, { headers })).json();
        return scenes.find((s: { name: string }) => s.name === name).id as string;
      },
      [ui.stage.service.url, second] as const,
    );
    await ui.stage.service.control("POST", "/__test/fail", { method: "PUT", path: `/api/scenes/${sceneId}`, status: 500 });
    await ui.page.locator("button.scene-row", { hasText: second }).click({ button: "right" });
    await ui.page.getByRole("menuitem", { name: "Archive" }).click();
    await ui.page.getByText("Couldn't archive scene").waitFor();
    await expect.poll(rowNames).toContain(second);
  });
  it.each([
    ["copies the link and says so", false, "Share link copied"],
    ["says so when the link cannot be had, copying nothing", true, "Couldn't create share link"],
  ])("shares a scene from its menu in the sidebar: %s", async (_, refused, told) => {
    await ui.page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    if (refused) await ui.stage.service.control("POST", "/__test/fail", { method: "GET", path: "/api/scenes/scn_launch/share", status: 500, body: "no links today" });
    await openApp("/northwind-labs/spring-launch");
    await ui.page.evaluate(() => navigator.clipboard.writeText("unchanged"));
    await ui.page.locator("button.scene-row", { hasText: "Spring launch" }).click({ button: "right" });
    const asked = ui.page.waitForRequest((r) => new URL(r.url()).pathname === "/api/scenes/scn_launch/share" && r.method() === "GET");
    await ui.page.getByRole("menuitem", { name: "Share" }).click();
    expect((await asked).headers()["authorization"]).toMatch(/^Bearer /);
    await ui.page.locator(".toast", { hasText: told }).waitFor();
    const copied = await ui.page.evaluate(() => navigator.clipboard.readText());
    if (refused) expect(copied).toBe("unchanged");
    else expect(copied).toMatch(new RegExp(`^${ui.stage.service.url}/share/[\\w-]+$`));
    await expectAccessible(ui.page, { include: ".toast-stack" });
  });

  it("shows a name changed in the scene's own settings in the sidebar at once", async () => {
    await openApp("/northwind-labs/spring-launch?settings=1");
    const sheet = ui.page.getByRole("dialog", { name: "Scene settings" });
    const field = sheet.getByRole("textbox", { name: "Scene name" });
    await field.fill("Spring relaunch");
    const saved = ui.page.waitForResponse((r) => r.request().method() === "PUT" && new URL(r.url()).pathname === "/api/scenes/scn_launch");
    await field.press("Enter");
    expect((await saved).ok()).toBe(true);
    await expect.poll(currentRow).toBe("Spring relaunch");
    await expect.poll(title).toBe("Spring relaunch");
  });
});

