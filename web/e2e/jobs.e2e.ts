import { describe, expect, it } from "vitest";
import type { Frame, Page } from "playwright-core";
import { expectAccessible } from "./axe";
import { signInToken, signedInPage, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(signedInPage);

const LAUNCH = "/northwind-labs/spring-launch";
const query = (page: Page) => new URL(page.url()).searchParams;

interface FramesRecord {
  loads: { page: string; id: string }[];
  sends: { page: string; id: string; text: string; files: string[]; anchors?: unknown[] }[];
}
const frames = () => ui.stage.service.control("GET", "/__test/job-frames") as Promise<FramesRecord>;

async function openApp(at: string): Promise<Page> {
  await ui.page.goto(ui.stage.app.url + at);
  await ui.page.locator(".scene-pane").waitFor();
  return ui.page;
}

async function jobFrame(page: Page): Promise<Frame> {
  const element = page.locator("iframe.job-frame.loaded");
  await element.waitFor();
  return (await element.elementHandle())!.contentFrame().then((f) => f!);
}

const sheetComposer = (page: Page) => page.locator(".job-sheet textarea.composer-input");

describe("job sheet", () => {
  it.each(["now", "twice", "after-load"])("hands a new job to the chat page once it is ready (%s) and keeps the frame as the job", async (ready) => {
    await ui.stage.service.control("PUT", "/__test/job-frames", { ready });
    const page = await openApp(LAUNCH);
    const composer = page.locator(".scene-composer").locator("textarea, input").first();
    await composer.fill("Plan the launch party");
    await composer.press("Enter");

    const frame = await jobFrame(page);
    await frame.locator(".turn.agent").waitFor();
    await page.waitForURL((url) => url.searchParams.get("job") !== null);
    const jobId = query(page).get("job")!;
    expect(jobId).toMatch(/^job_/);

    const src = new URL((await page.locator("iframe.job-frame").getAttribute("src"))!);
    expect([src.pathname, src.searchParams.get("embed"), src.searchParams.has("apiKey")]).toEqual(["/v2-chat/scn_launch", "1", true]);
    const record = await frames();
    expect(record.sends.map((s) => [s.page, s.text])).toEqual([["v2-chat", "Plan the launch party"]]);
    // The frame that created the job goes on showing it: no second load.
    expect(record.loads).toEqual([{ page: "v2-chat", id: "scn_launch" }]);
    await expect.poll(() => frame.locator("body").getAttribute("data-scrolls")).not.toBeNull();
    await expect.poll(() => page.locator(".jobs-strip-card").first().textContent()).toContain("Plan the launch party");

    await page.locator(".job-sheet").getByRole("button", { name: "More" }).click();
    const opener = page.getByRole("menuitem", { name: "Open in new window" });
    const href = new URL((await opener.getAttribute("href"))!);
    expect([href.pathname, href.searchParams.has("apiKey"), await opener.getAttribute("rel")]).toEqual([
      "/v2-chat/scn_launch", false, "noopener noreferrer",
    ]);
    await expectAccessible(page, { include: ".job-sheet" });
    await expectFitsNarrow(page);
  });

  it("sends a follow-up from its composer, copies a link without the token and closes on Escape", async () => {
    await ui.page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    const page = await openApp(`${LAUNCH}?job=job_announce`);
    const frame = await jobFrame(page);
    expect(await page.locator("iframe.job-frame").getAttribute("title")).toBe("Draft the launch announcement");
    await sheetComposer(page).fill("Add a pricing table");
    await sheetComposer(page).press("Enter");
    await frame.locator(".turn.user", { hasText: "Add a pricing table" }).waitFor();
    await expect.poll(() => sheetComposer(page).inputValue()).toBe("");
    expect((await frames()).sends.map((s) => [s.page, s.id, s.text])).toEqual([["v2-job", "job_announce", "Add a pricing table"]]);

    await page.locator(".job-sheet").getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: "Copy share link" }).click();
    await page.getByRole("menuitem", { name: "Copied!" }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toMatch(/\/share\/job\/job_announce$/);
    await page.getByRole("menu").waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Pop out" }).click();
    expect(await page.locator(".job-sheet").getAttribute("class")).toContain("job-sheet-zoom");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".job-sheet").getAttribute("class")).not.toContain("job-sheet-zoom");
    await page.keyboard.press("Escape");
    await page.locator(".job-sheet").waitFor({ state: "detached" });
    expect(query(page).get("job")).toBeNull();
  });

  it("opens a blank new chat from the header that sends nothing and takes the focus, leaving the job its unsent text", async () => {
    await ui.page.setViewportSize({ width: 1280, height: 800 });
    const page = await openApp(`${LAUNCH}?job=job_announce`);
    await jobFrame(page);
    await sheetComposer(page).fill("Half a thought");
    await page.locator(".job-sheet").getByRole("button", { name: "New job" }).click();
    await page.waitForURL((url) => !url.searchParams.has("job"));
    const frame = await jobFrame(page);
    expect(new URL(frame.url()).pathname).toBe("/v2-chat/scn_launch");
    await expect.poll(() => sheetComposer(page).evaluate((field) => field === document.activeElement)).toBe(true);
    expect(await page.locator(".job-sheet").getAttribute("class")).toContain("job-sheet-docked");
    expect(await sheetComposer(page).inputValue()).toBe("");
    expect((await frames()).sends).toEqual([]);

    await openApp(`${LAUNCH}?job=job_announce`);
    await jobFrame(page);
    await expect.poll(() => sheetComposer(page).inputValue()).toBe("Half a thought");
  });

  it("keeps a message in the composer when the page never gets ready", async () => {
    await ui.stage.service.control("PUT", "/__test/job-frames", { ready: "never" });
    const page = ui.page;
    await page.clock.install();
    await openApp(`${LAUNCH}?job=job_announce`);
    await jobFrame(page);
    // Messages from any window but the frame's own are not taken.
    await page.evaluate(() => {
      window.postMessage({ type: "quenro:ready" }, "*");
      window.postMessage({ type: "quenro:jobCreated", jobId: "job_forged" }, "*");
    });
    await sheetComposer(page).fill("Are you there?");
    await sheetComposer(page).press("Enter");
    await page.clock.runFor(15_500);
    await page.getByRole("alert").filter({ hasText: "didn't get ready" }).waitFor();
    expect(await sheetComposer(page).inputValue()).toBe("Are you there?");
    expect((await frames()).sends).toEqual([]);
    expect(query(page).get("job")).toBe("job_announce");
  });
});

describe("approvals on the job page", () => {
  // Grace is a member of the scene; Ada started the job.
  async function asGrace(test: (page: Page) => Promise<void>): Promise<void> {
    const { context, page } = await signedInPage(ui.stage, "grace@example.com");
    try {
      await page.goto(ui.stage.app.url + `${LAUNCH}?job=job_budget`);
      await test(page);
    } finally {
      await context.close();
    }
  }

  it("are a member's to give as much as the starter's", () =>
    asGrace(async (page) => {
      const frame = await jobFrame(page);
      await frame.getByRole("button", { name: "Approve" }).click();
      await frame.getByText("Approved", { exact: true }).waitFor();
      await frame.locator(".turn.agent", { hasText: "Done: the podcast line now has $16,000" }).waitFor();
      expect(await frame.locator(".note.error").count()).toBe(0);
    }));

  it("word a refused answer as a sentence of their own", () =>
    asGrace(async (page) => {
      const frame = await jobFrame(page);
      // Ada answers first, so the step Grace sees no longer waits.
      const { responseId, turns } = await frame.evaluate(() => JSON.parse(document.getElementById("boot")!.textContent!));
      const step = turns.at(-1).steps.find((s: { state: string }) => s.state === "pending");
      const ada = await signInToken(ui.stage);
      const answered = await fetch(`${ui.stage.service.url}/v1/responses/${responseId}/approve_tool`, {
        method: "POST",
        headers: { Authorization: `Bearer ${ada}`, "Content-Type": "application/json" },
        body: JSON.stringify({ tool_call_id: step.id, stream: true }),
      });
      expect(answered.status).toBe(200);
      await answered.text();

      await frame.getByRole("button", { name: "Approve" }).click();
      const note = frame.locator(".note.error");
      await expect.poll(() => note.textContent()).toBe("This step no longer waits for an answer. It may have been answered already.");
      await expect.poll(() => frame.getByRole("button", { name: "Approve" }).isEnabled()).toBe(true);
    }));
});

describe("all jobs", () => {
  it("lists each filter with its count, pages by 50 and opens a job", async () => {
    const page = await openApp("/northwind-labs/customer-research?alljobs=1");
    const sheet = page.getByRole("dialog", { name: "All jobs" });
    await sheet.getByText("No open jobs in this scene yet.").waitFor();
    await sheet.getByRole("button", { name: "Done 57" }).click();
    await expect.poll(() => sheet.locator(".jobs-strip-card").count()).toBe(50);
    await sheet.getByRole("button", { name: "Load more" }).click();
    await expect.poll(() => sheet.locator(".jobs-strip-card").count()).toBe(57);
    expect(await sheet.getByRole("button", { name: "Load more" }).count()).toBe(0);
    await expectAccessible(page, { include: ".sheet" });
    await expectFitsNarrow(page);
    await sheet.locator(".jobs-strip-card", { hasText: "Tag interview #56" }).click();
    await page.locator(".job-sheet").waitFor();
    expect([query(page).get("job"), query(page).get("alljobs")]).toEqual(["job_tag_56", null]);
  });

  it("shows sessions as rows, the archived jobs, and a failed page in place of the list", async () => {
    const page = await openApp(LAUNCH);
    await page.getByRole("button", { name: /sessions & system runs/ }).click();
    const sheet = page.getByRole("dialog", { name: "All jobs" });
    await expect.poll(() => sheet.locator(".session-row .session-row-title").allTextContents()).toEqual([
      "Sync launch issues", "Nightly search index rebuild",
    ]);
    await sheet.getByRole("button", { name: /^Archived/ }).click();
    await expect.poll(() => sheet.locator(".jobs-strip-card .jc-title").allTextContents()).toEqual(["Teaser copy for the waitlist"]);
    await ui.stage.service.control("POST", "/__test/fail", { path: "/api/jobs", status: 503, body: "jobs are resting" });
    await sheet.getByRole("button", { name: /^Done/ }).click();
    await sheet.getByText("Couldn’t load jobs — jobs are resting").waitFor();
    expect(await sheet.locator(".jobs-strip-card").count()).toBe(0);
  });
});

describe("schedules", () => {
  const triage = (page: Page) => page.locator(".schedule-tile", { hasText: "Blocker triage" });

  it("counts down every second and pulses when a run arrives", async () => {
    const page = await openApp(LAUNCH);
    const countdown = triage(page).locator(".schedule-tile-countdown");
    const first = await countdown.textContent();
    expect(first).toMatch(/^in \d+s$/);
    await expect.poll(() => countdown.textContent(), { timeout: 3_000 }).not.toBe(first);
    // The first record's runs pulse once; wait for that to pass.
    await expect.poll(() => triage(page).getAttribute("class"), { timeout: 5_000 }).not.toContain("pulse");
    await ui.stage.service.control("POST", "/__test/clock", { advance_ms: 101_000 });
    await expect.poll(() => triage(page).getAttribute("class")).toContain("pulse");
    await expect.poll(() => triage(page).textContent()).toContain("5 runs");
    await expectAccessible(page, { include: ".schedule-strip" });
  });

  it("fits a schedule with a long name into a phone-wide window, its menu button in view", async () => {
    const made = await fetch(`${ui.stage.service.url}/api/subscriptions`, {
      method: "POST",
      headers: { Authorization: `Bearer ${await signInToken(ui.stage)}`, "Content-Type": "application/json" },
      body: JSON.stringify({ graders: ["always"], scene_id: "scn_launch", stream: "timer:0 8 * * *", run: { prompt: "Check the press embargo every morning" } }),
    });
    expect(made.status).toBe(201);
    const page = await openApp(LAUNCH);
    await page.locator(".schedule-tile", { hasText: "Check the press embargo every morning" }).waitFor();
    await expectFitsNarrow(page);
  });

  it("lists a schedule's runs newest first and opens one", async () => {
    const page = await openApp(LAUNCH);
    await triage(page).getByRole("button", { name: "Schedule actions" }).click();
    await page.getByRole("menuitem", { name: "View Runs" }).click();
    const sheet = page.getByRole("dialog", { name: "Runs of Blocker triage" });
    await expect.poll(() => sheet.locator(".run-mark").evaluateAll((marks) => marks.map((m) => m.getAttribute("aria-label")))).toEqual([
      "Running", "Failed", "Failed", "Done",
    ]);
    expect(await sheet.locator(".runs-sheet-summary").textContent()).toMatch(/^Every 15 min · next in \d+s$/);
    await expectAccessible(page, { include: ".sheet" });
    await expectFitsNarrow(page);
    await sheet.locator(".run-row").first().click();
    await page.locator(".job-sheet").waitFor();
    expect(query(page).get("job")).toBe("run_triage_4");
    expect(await sheet.count()).toBe(0);
  });
});

describe("history", () => {
  it("asks once per opening, stays on Escape and shows a failure line", async () => {
    const page = ui.page;
    const asked: string[] = [];
    page.on("request", (r) => {
      const url = new URL(r.url());
      if (url.pathname.endsWith("/history")) asked.push(url.search);
    });
    await openApp(LAUNCH);
    await page.getByRole("button", { name: "History" }).click();
    const sheet = page.getByRole("dialog", { name: "History" });
    await sheet.locator(".history-row").first().waitFor();
    expect(await sheet.locator(".history-row").first().textContent()).toContain("Ada Lovelace");
    await page.keyboard.press("Escape");
    expect(await sheet.count()).toBe(1);
    await expectAccessible(page, { include: ".sheet" });
    await expectFitsNarrow(page);
    await sheet.getByRole("button", { name: "Close" }).click();
    expect(asked).toEqual(["?limit=40"]);

    await ui.stage.service.control("POST", "/__test/fail", { path: "/api/scenes/scn_launch/history", status: 500 });
    await page.getByRole("button", { name: "History" }).click();
    await sheet.getByText("Could not load history (Error: 500).").waitFor();
    expect(asked).toEqual(["?limit=40", "?limit=40"]);
  });
});
