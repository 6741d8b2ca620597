import type { Page, Route } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectAccessible, expectAccessibleAtRest } from "./axe";
import { SNAPSHOT_READ_LIMIT } from "../src/chat/snapshotMessages";
import { signedInPage, useBrowserTest } from "./harness";
import { chatJobs, conversation, gaps, idle, ONE_PIXEL_PNG, openChat, requestStarts, requestTimes, say } from "./chatSteps";

const ui = useBrowserTest(signedInPage);

const isSnapshot = (url: URL) => url.pathname.startsWith("/v2/jobs/");
const alert = (page: Page) => page.getByRole("alert");
const catchingUp = (page: Page) => page.getByRole("status").filter({ hasText: "Catching up…" });

// The id of the chat's job, as soon as the stand-in has one.
async function jobId(): Promise<string> {
  await expect.poll(async () => (await chatJobs(ui.stage.service)).length).toBe(1);
  return (await chatJobs(ui.stage.service))[0]!.id;
}

function failSnapshots(id: string, status: number, times: number, body?: string): Promise<unknown> {
  return ui.stage.service.control("POST", "/__test/fail", { method: "GET", path: `/v2/jobs/${id}`, status, times, ...(body ? { body } : {}) });
}

const eventStream = (...blocks: string[]) => ({
  status: 200,
  headers: { "content-type": "text/event-stream", "access-control-allow-origin": "*" },
  body: blocks.join(""),
});
const delta = (text: string) => `event: response.output_text.delta\ndata: ${JSON.stringify({ delta: text })}\n\n`;
const completed = 'event: response.completed\ndata: {"response":{"status":"completed"}}\n\n';

// Every wait of the follow's back-off ends at once: someone looks at the page.
const lookedAtAgainAndAgain = (page: Page) => page.evaluate(() => setInterval(() => document.dispatchEvent(new Event("visibilitychange")), 100));

describe("following a job after its stream", () => {
  it("retries failed snapshots ever longer apart while catching up, and looks again at once when the page is shown", async () => {
    // Long enough a stream that the failures are armed before it ends.
    const page = await openChat(ui, "long-reply", { sections: 2, pauseMs: 60 });
    const snapshots = await requestStarts(page, isSnapshot);
    await say(page, "How did the launch go?");
    await failSnapshots(await jobId(), 503, 3);
    await expect.poll(async () => (await snapshots()).length, { timeout: 15_000 }).toBeGreaterThanOrEqual(1);
    await catchingUp(page).waitFor();
    // The wait after the third failure would be 4,000 ms; someone looking
    // at the page ends it.
    // The page cannot be seen to begin its wait, so it is shown again and
    // again from the third request on.
    await expect.poll(async () => (await snapshots()).length, { timeout: 10_000 }).toBe(3);
    await lookedAtAgainAndAgain(page);
    await expect.poll(async () => (await snapshots()).length, { timeout: 10_000 }).toBe(4);
    const [first, second, third] = gaps(await snapshots());
    expect(first).toBeGreaterThanOrEqual(950);
    expect(second).toBeGreaterThanOrEqual(1_950);
    expect(third).toBeLessThan(3_000);
    await idle(page);
    expect(await catchingUp(page).count()).toBe(0);
    expect(await alert(page).count()).toBe(0);
    expect(await conversation(page).textContent()).toContain("That is the whole report.");
  });

  it.each([
    ["the service's own message", 404, JSON.stringify({ error: { message: "job not found: gone", type: "not_found_error" } }), "job not found: gone"],
    ["the status when the body says nothing", 403, "forbidden", "Request failed (403)"],
  ])("ends at a snapshot refused below 500, showing %s", async (_, status, body, shown) => {
    const page = await openChat(ui, "long-reply", { sections: 1, pauseMs: 100 });
    const snapshots = requestTimes(page, isSnapshot);
    await say(page, "How did the launch go?");
    await failSnapshots(await jobId(), status, 1, body);
    await expect.poll(() => alert(page).textContent(), { timeout: 15_000 }).toContain(shown);
    await idle(page);
    expect(snapshots).toHaveLength(1);
    expect(await catchingUp(page).count()).toBe(0);
    expect(await conversation(page).textContent()).toContain("That is the whole report.");
  });

  it.each([
    ["keeps the list when the snapshot's stateHash is the one last applied", (s: any, hash: string) => (s.stateHash = hash), false],
    ["takes the list of a snapshot without a stateHash", (s: any) => delete s.stateHash, true],
  ])("%s", async (_, edit, rewritten) => {
    const page = await openChat(ui, "reply");
    let firstHash: string | null = null;
    let served = 0;
    await page.route(
      (url) => isSnapshot(url),
      async (route) => {
        const real = await route.fetch();
        const snapshot = await real.json();
        served++;
        if (firstHash === null) {
          // Reported running, so that a second snapshot follows.
          firstHash = snapshot.stateHash;
          snapshot.status = "running";
        } else {
          for (const message of snapshot.messages) {
            for (const part of message.parts) if (message.role === "assistant" && part.type === "text") part.text = "Rewritten by the service.";
          }
          edit(snapshot, firstHash);
        }
        await route.fulfill({ response: real, json: snapshot });
      },
    );
    await say(page, "Hello there");
    await expect.poll(() => served, { timeout: 15_000 }).toBeGreaterThanOrEqual(2);
    await idle(page);
    const text = await conversation(page).textContent();
    expect(text!.includes("Rewritten by the service.")).toBe(rewritten);
    expect(text!.includes("answers are scripted")).toBe(!rewritten);
  });
});

describe("a snapshot the panel cannot take as it is", () => {
  it.each([
    ["a page that is not JSON", "<html><body>Sign in to the hotel network</body></html>"],
    ["a JSON list", "[]"],
    ["JSON null", "null"],
  ])("answered with success as %s is tried a few times, then shown as a failed load that can be tried again, and the composer is back", async (_, body) => {
    const page = await openChat(ui, "reply");
    let served = 0;
    let broken = true;
    await page.route(
      (url) => isSnapshot(url),
      (route) => {
        served++;
        if (!broken) return route.continue();
        return route.fulfill({ status: 200, headers: { "content-type": "application/json", "access-control-allow-origin": "*" }, body });
      },
    );
    await lookedAtAgainAndAgain(page);
    await say(page, "Hello there");
    await expect.poll(() => alert(page).textContent(), { timeout: 15_000 }).toContain("Couldn't load this job");
    expect(await alert(page).textContent()).toContain("The job's messages could not be loaded.");
    await idle(page);
    expect(served).toBe(5);
    expect(await catchingUp(page).count()).toBe(0);
    expect(await conversation(page).textContent()).toContain("answers are scripted");
    await page.getByRole("textbox", { name: "Message" }).fill("Still here?");
    expect(await page.getByRole("button", { name: "Send" }).isEnabled()).toBe(true);
    await expectAccessible(page, { include: ".quenro-chat-error" });

    // Once the service answers again, Try again loads the messages and the error goes.
    broken = false;
    await alert(page).getByRole("button", { name: "Try again" }).click();
    await alert(page).waitFor({ state: "detached" });
    await idle(page);
    expect(served).toBe(6);
    expect(await conversation(page).textContent()).toContain("answers are scripted");
  });

  it("shows damaged calls as rows and keeps the conversation and the composer", async () => {
    const page = await openChat(ui, "reply");
    const damaged = [
      { id: "a", name: {} },
      { id: "b", name: null },
      { id: "c", name: 7 },
      { id: "d", status: { state: "done" } },
      { id: "e", icon: { name: "doc" } },
      { id: "f", title: 42 },
      { id: "g", name: "run_program", input: undefined, status: "running" },
      { id: "h", name: "host_list_dir", status: "suspended", target: "client", target_asset_id: "host_other" },
    ];
    await page.route(
      (url) => isSnapshot(url),
      async (route) => {
        const real = await route.fetch();
        const snapshot = await real.json();
        // Each after a text of its own, so none is folded away.
        for (const [i, fields] of damaged.entries()) {
          const tool = { name: "lookup_page", status: "completed", input: {}, ...fields };
          snapshot.messages.push({ id: `damaged_${i}`, role: "assistant", parts: [{ type: "text", text: `Step ${i}.` }, { type: "tool", tool }] });
        }
        await route.fulfill({ response: real, json: snapshot });
      },
    );
    await say(page, "Hello there");
    await expect.poll(() => conversation(page).textContent(), { timeout: 15_000 }).toContain("Step 7.");
    await idle(page);
    expect(await page.getByText("Something broke while rendering.").count()).toBe(0);
    expect(await conversation(page).textContent()).toContain("answers are scripted");
    expect(await page.locator(".quenro-chat-op").count()).toBe(damaged.length);
    // A name that is missing or no text reads as a neutral word, never as nothing.
    expect(await page.locator(".quenro-chat-op-name").allTextContents()).toEqual(["Tool", "Tool", "Tool", "Lookup Page", "Lookup Page", "Lookup Page", "Run Program", "Host List Dir"]);
    expect(await page.locator(".quenro-chat-part-failed").count()).toBe(0);
    await page.getByRole("button", { name: "Run" }).waitFor();
    await page.getByRole("textbox", { name: "Message" }).fill("Still here?");
    expect(await page.getByRole("button", { name: "Send" }).isEnabled()).toBe(true);
    await expectAccessibleAtRest(page);
  });
});

// Every snapshot of the chat's job answers what `edit` makes of it.
async function editSnapshots(page: Page, edit: (snapshot: { messages: unknown[] }) => void): Promise<void> {
  await page.route(
    (url) => isSnapshot(url),
    async (route) => {
      const real = await route.fetch();
      const snapshot = await real.json();
      edit(snapshot);
      await route.fulfill({ response: real, body: JSON.stringify(snapshot), headers: { ...real.headers(), "content-type": "application/json" } });
    },
  );
}

describe("a snapshot of tens of thousands of files", () => {
  it("shows the newest files and what it left, opens the rest a step at a time, and keeps the composer", async () => {
    const page = await openChat(ui, "reply");
    const files = Array.from({ length: 50_000 }, (_, i) => ({ type: "file", url: `https://files.quenro.test/export/frame-${i}.png` }));
    await page.route("https://files.quenro.test/**", (route) => route.fulfill({ status: 200, contentType: "image/png", body: ONE_PIXEL_PNG }));
    await editSnapshots(page, (snapshot) => snapshot.messages.push({ id: "export", role: "assistant", parts: [{ type: "text", text: "Every frame of the export:" }, ...files] }));
    await say(page, "Hello there");
    const more = page.getByRole("button", { name: /more files$/ });
    await more.waitFor({ timeout: 15_000 });
    await idle(page);
    const drawn = () => page.locator(".quenro-chat-file").count();
    expect(await drawn()).toBe(6);
    // The files kept are the newest; the earlier parts and messages are said.
    const said = await page.getByRole("note").allTextContents();
    expect(said).toHaveLength(2);
    expect(said[0]).toMatch(/^\d+ earlier messages? of this job (was|were) not loaded\.$/);
    expect(said[1]).toMatch(/^[\d,]+ earlier parts of this message were not loaded\.$/);
    const kept = files.length + 1 - Number(said[1]!.split(" ")[0]!.replaceAll(",", ""));
    expect(await page.locator(".quenro-chat-file img").first().getAttribute("alt")).toBe(`frame-${files.length - kept}.png`);
    const count = (n: number) => n.toLocaleString("en-US");
    expect(await more.textContent()).toBe(`▸ ${count(kept - 6)} more files`);
    expect(await page.getByText("Something broke while rendering.").count()).toBe(0);
    await expectAccessibleAtRest(page);
    await more.click();
    await expect.poll(drawn).toBe(206);
    expect(await more.textContent()).toBe(`▸ ${count(kept - 206)} more files`);
    await page.getByRole("textbox", { name: "Message" }).fill("Still here?");
    expect(await page.getByRole("button", { name: "Send" }).isEnabled()).toBe(true);
  });

  it("offers no more files where the rest of the run is no web address", async () => {
    const page = await openChat(ui, "reply");
    await page.route("https://files.quenro.test/**", (route) => route.fulfill({ status: 200, contentType: "image/png", body: ONE_PIXEL_PNG }));
    const web = Array.from({ length: 6 }, (_, i) => ({ type: "file", url: `https://files.quenro.test/shot-${i}.png` }));
    const other = Array.from({ length: 1_000 }, (_, i) => ({ type: "file", url: i % 2 === 0 ? "data:image/png;base64,AAAA" : `shot-${i}.png` }));
    await editSnapshots(page, (snapshot) => snapshot.messages.push({ id: "shots", role: "assistant", parts: [{ type: "text", text: "The shots:" }, ...web, ...other] }));
    await say(page, "Hello there");
    await conversation(page).getByText("The shots:").waitFor({ timeout: 15_000 });
    await idle(page);
    expect(await page.locator(".quenro-chat-file").count()).toBe(6);
    expect(await page.getByRole("button", { name: /more file/ }).count()).toBe(0);
  });
});

describe("a job too long to keep whole", () => {
  it("keeps its newest messages, says how many earlier ones it left, and offers the waiting call", async () => {
    const page = await openChat(ui, "reply");
    const steps = Array.from({ length: 9_990 }, (_, i) => ({ id: `step_${i}`, role: i % 2 === 0 ? "user" : "assistant", parts: [{ type: "text", text: `Step ${i}.` }] }));
    const waiting = { id: "call_ls", name: "host_exec", status: "suspended", target: "client", input: { command: "ls" } };
    await editSnapshots(page, (snapshot) => {
      snapshot.messages.push(...steps, { id: "newest", role: "assistant", parts: [{ type: "text", text: "Shall I list the folder?" }, { type: "tool", tool: waiting }] });
    });
    await say(page, "Hello there");
    await page.getByRole("button", { name: "Run" }).waitFor({ timeout: 15_000 });
    await idle(page);
    // The newest reply costs three of the limit (itself, its text, its
    // call), each step two; the first turn's two messages go as well.
    const keptSteps = Math.floor((SNAPSHOT_READ_LIMIT - 3) / 2);
    const before = 2 + steps.length - keptSteps;
    const note = conversation(page).getByRole("note");
    expect(await note.textContent()).toBe(`${(before).toLocaleString("en-US")} earlier messages of this job were not loaded.`);
    // Said above the transcript, before anything of it.
    expect(await conversation(page).evaluate((log) => log.firstElementChild?.textContent)).toBe(await note.textContent());
    expect(await conversation(page).getByText("Shall I list the folder?").isVisible()).toBe(true);
    expect(await conversation(page).getByText("Step 9989.").count()).toBe(1);
    expect(await conversation(page).getByText("Step 0.", { exact: true }).count()).toBe(0);
    await expectAccessibleAtRest(page);
  });

  it("draws a reply of megabytes in part, the rest a press at a time, and keeps the composer", async () => {
    const page = await openChat(ui, "reply");
    const paragraph = "The signup funnel lost most visitors between the pricing page and the form. ".repeat(8);
    const text = Array.from({ length: 33_000 }, (_, i) => `${i}: ${paragraph}`).join("\n\n");
    expect(text.length).toBeGreaterThan(20_000_000);
    await editSnapshots(page, (snapshot) => snapshot.messages.push({ id: "report", role: "assistant", parts: [{ type: "text", text: `# The report\n\n${text}` }] }));
    await say(page, "Hello there");
    const more = page.getByRole("button", { name: /more characters$/ });
    await more.waitFor({ timeout: 30_000 });
    await idle(page);
    expect(await conversation(page).getByRole("heading", { name: "The report" }).isVisible()).toBe(true);
    const drawn = () => conversation(page).evaluate((log) => log.textContent!.length);
    const first = await drawn();
    expect(first).toBeLessThan(40_000);
    await more.click();
    await expect.poll(drawn).toBeGreaterThan(first + 10_000);
    expect(await drawn()).toBeLessThan(60_000);
    await page.getByRole("textbox", { name: "Message" }).fill("Still here?");
    expect(await page.getByRole("button", { name: "Send" }).isEnabled()).toBe(true);
    await expectAccessibleAtRest(page);
  });
});

describe("a new turn's answer", () => {
  it.each([
    {
      name: "a JSON answer is set aside and the job followed to the service's reply",
      answer: async (route: Route) => {
        const real = await route.fetch();
        return { response: real, headers: { ...real.headers(), "content-type": "application/json" }, body: '{"status":"in_progress"}' };
      },
      shown: "answers are scripted",
      failure: null,
      followed: true,
    },
    {
      name: "a stream without a job that ends early fails the turn and keeps what came",
      answer: async () => eventStream(delta("Half an ans")),
      shown: "Half an ans",
      failure: "Stream closed before the turn finished",
      followed: false,
    },
    {
      name: "a stream without a job that ends with its terminal event is the whole turn",
      answer: async () => eventStream(delta("A whole answer."), completed),
      shown: "A whole answer.",
      failure: null,
      followed: false,
    },
  ])("$name", async ({ answer, shown, failure, followed }) => {
    const page = await openChat(ui, "reply");
    const snapshots = requestTimes(page, isSnapshot);
    await page.route(
      (url) => url.pathname === "/v1/responses",
      async (route) => (route.request().method() === "POST" ? route.fulfill(await answer(route)) : route.continue()),
    );
    await say(page, "Hello there");
    await expect.poll(() => conversation(page).textContent(), { timeout: 15_000 }).toContain(shown);
    await idle(page);
    if (failure === null) expect(await alert(page).count()).toBe(0);
    else expect(await alert(page).textContent()).toContain(failure);
    expect(snapshots.length > 0).toBe(followed);
  });

  it("without a scene and without a job, fails before anything is sent", async () => {
    const page = await openChat(ui, "reply", {}, "  ");
    const posts = requestTimes(page, (url, method) => method === "POST" && url.pathname.startsWith("/v1/"));
    await say(page, "Hello there");
    await expect.poll(() => alert(page).textContent()).toContain("ChatSurface: `scene` is required when starting a new conversation");
    expect(posts).toHaveLength(0);
    expect(await chatJobs(ui.stage.service)).toHaveLength(0);
  });
});
