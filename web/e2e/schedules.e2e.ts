import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(signedInPage);
const PROMPT = "Post the standup digest";

async function subscriptions(): Promise<unknown> {
  const login = await fetch(`${ui.stage.service.url}/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: "ada@example.com", password: "difference-engine" }),
  });
  const { token } = (await login.json()) as { token: string };
  const record = await (await fetch(`${ui.stage.service.url}/api/scenes/scn_launch/fetch`, { headers: { Authorization: `Bearer ${token}` } })).json();
  // Only the schedule this test makes; the scene has seeded ones beside it.
  const ours = record.assets.changed.filter((a: any) => a.type === "quenro/schedule" && String(a.fields?.prompt).startsWith(PROMPT));
  return { assets: ours, jobs: record.jobs } as never;
}

const tile = (page: Page, name = PROMPT) => page.locator(".schedule-tile", { has: page.getByText(name, { exact: true }) });
const field = (page: Page) => page.getByRole("textbox", { name: "Message" });

async function tileAction(page: Page, name: string, item: string): Promise<void> {
  await tile(page, name).getByRole("button", { name: "Schedule actions" }).click();
  await tile(page, name).getByRole("menuitem", { name: item }).click();
}

describe("schedules from the composer", () => {
  it("are created, edited, paused, run now and deleted", async () => {
    const page = ui.page;
    await page.goto(ui.stage.app.url + "/northwind-labs/spring-launch");
    await page.getByRole("button", { name: /^Agent: / }).and(page.locator(":enabled")).waitFor();

    // Create: every weekday is not a preset, so a daily one at 07:30 it is.
    await field(page).fill(PROMPT);
    await page.getByTitle("Schedule this job").click();
    const picker = page.getByRole("dialog", { name: "Schedule" });
    await picker.getByRole("button", { name: "Every day" }).click();
    await picker.getByLabel("Time").fill("07:30");
    await picker.locator(".schedule-preview-run.first").waitFor();
    expect(await picker.locator(".schedule-preview-run").count()).toBe(3);
    await expectAccessible(page, { include: ".schedule-picker" });
    await expectFitsNarrow(page);
    await picker.getByRole("button", { name: "Done" }).click();
    await page.getByTitle("Schedule this job").filter({ hasText: "Daily" }).waitFor();
    await field(page).press("Enter");
    await tile(page).waitFor();
    // The live stream may bring the tile before the send has finished.
    await expect.poll(() => field(page).inputValue()).toBe("");
    const zone = await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone);
    let { assets } = (await subscriptions()) as any;
    expect(assets[0].fields.cron).toBe(`TZ=${zone} 30 7 * * *`);

    // Edit: the tile fills the composer; a new time and prompt go out on send.
    await tile(page).getByTitle("Edit schedule").click();
    await page.locator(".composer-editing-banner", { hasText: `Editing: ${PROMPT}` }).waitFor();
    expect(await field(page).inputValue()).toBe(PROMPT);
    await page.getByTitle("Schedule this job").click();
    await picker.getByRole("button", { name: "Every week" }).click();
    await picker.getByLabel("Day").selectOption({ label: "Friday" });
    await picker.getByRole("button", { name: "Done" }).click();
    await field(page).fill(`${PROMPT} for Friday`);
    await field(page).press("Enter");
    await page.locator(".composer-editing-banner").waitFor({ state: "detached" });
    await expect.poll(async () => ((await subscriptions()) as any).assets[0].fields.cron).toBe(`TZ=${zone} 30 7 * * 5`);
    // An edit changes the prompt; the schedule keeps the name it was made with.
    expect(((await subscriptions()) as any).assets[0].fields.prompt).toBe(`${PROMPT} for Friday`);
    const newName = PROMPT;
    const renamed = tile(page, newName);
    await renamed.waitFor();

    // Pause, then run now: the run shows up as a job of the schedule.
    await tileAction(page, newName, "Pause");
    await renamed.and(page.locator(".paused")).waitFor();
    await tileAction(page, newName, "Run Now");
    await expect.poll(async () => ((await subscriptions()) as any).jobs.filter((j: any) => j.parent_job_id === assets[0].external_id).length).toBe(1);
    ({ assets } = (await subscriptions()) as any);
    expect(assets[0].fields.enabled).toBe(false);
    await tileAction(page, newName, "Resume");
    await renamed.and(page.locator(".paused")).waitFor({ state: "detached" });

    // Delete, after the confirmation.
    const asked: string[] = [];
    page.once("dialog", (dialog) => {
      asked.push(dialog.message());
      void dialog.accept();
    });
    await tileAction(page, newName, "Delete");
    await renamed.waitFor({ state: "detached" });
    expect(asked).toEqual([`Delete "${newName}"? This stops all future runs.`]);
    expect(((await subscriptions()) as any).assets).toEqual([]);
  });
});
