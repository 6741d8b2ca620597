import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectAccessibleAtRest as expectAccessible } from "./axe";
import { SEED_EMAIL, signedInPage, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(signedInPage);
const SHOTS = process.env.QUENRO_SHOTS;

interface SeenRequest {
  kind: "turn" | "approval" | "output";
  body: Record<string, any>;
}

async function requests(): Promise<SeenRequest[]> {
  const { jobs } = (await ui.stage.service.control("GET", "/__test/chat/jobs")) as { jobs: { requests: SeenRequest[] }[] };
  return jobs.flatMap((job) => job.requests);
}

async function openPanel(agent: string, params: Record<string, unknown> = {}, query = ""): Promise<Page> {
  await ui.stage.service.control("POST", "/__test/chat/agent", { agent, params });
  await ui.page.goto(`${ui.stage.app.url}/?v2chat=scn_launch${query}`);
  await ui.page.getByText("Ask anything. Tools, approvals, results all stream live.").waitFor();
  return ui.page;
}

async function say(page: Page, text: string): Promise<void> {
  await page.getByRole("textbox", { name: "Message" }).fill(text);
  await page.getByRole("textbox", { name: "Message" }).press("Enter");
}

const transcript = (page: Page) => page.getByRole("log", { name: "Conversation" });
const idle = (page: Page) => page.getByRole("button", { name: "Send" }).and(page.getByText("Send")).waitFor();


async function shoot(page: Page, name: string): Promise<void> {
  if (!SHOTS) return;
  for (const [w, h, tag] of [[1280, 800, "desktop"], [390, 844, "phone"]] as const) {
    await page.setViewportSize({ width: w, height: h });
    // Entrances shown finished: the check at rest before a shot replays them.
    await page.screenshot({ path: `${SHOTS}/${name}-${tag}.png`, animations: "disabled" });
  }
  await page.setViewportSize({ width: 1100, height: 760 });
}

describe("the chat panel against the service", () => {
  it("streams a turn into a log under today's divider, sends the program mode and keeps the draft", async () => {
    const page = await openPanel("long-reply", { sections: 1, pauseMs: 5 }, "&program_mode=strict");
    await page.getByRole("textbox", { name: "Message" }).fill("half a thought");
    await page.reload();
    expect(await page.getByRole("textbox", { name: "Message" }).inputValue()).toBe("half a thought");
    await say(page, "How did the launch go?");
    await expect.poll(() => transcript(page).textContent()).toContain("That is the whole report.");
    await idle(page);
    expect(await page.getByRole("textbox", { name: "Message" }).inputValue()).toBe("");
    expect(await page.locator(".quenro-chat-day-divider").allTextContents()).toEqual(["Today"]);
    expect(await page.getByRole("button", { name: "Copy message" }).count()).toBe(2);
    const [turn] = await requests();
    expect(turn!.body).toMatchObject({ input: "How did the launch go?", scene_id: "scn_launch", program_mode: "program" });
    await expectAccessible(page);
    await expectFitsNarrow(page);
    await shoot(page, "chat-reply");
  });

  it("keeps no sent text as the draft when the user leaves while the reply streams", async () => {
    const page = await openPanel("long-reply", { sections: 3, pauseMs: 200 });
    await say(page, "Where did the signups drop?");
    await expect.poll(() => transcript(page).textContent()).toContain("Findings");
    await page.getByRole("textbox", { name: "Message" }).fill("Where did the signups drop? And on mobile?");
    await page.reload();
    await page.getByText("Ask anything. Tools, approvals, results all stream live.").waitFor();
    expect(await page.getByRole("textbox", { name: "Message" }).inputValue()).toBe("And on mobile?");
  });

  it("stops following the end while the user reads further up, and follows again at the end", async () => {
    const page = await openPanel("long-reply", { sections: 10, pauseMs: 25 });
    await say(page, "Long report please");
    const log = transcript(page);
    const distance = () => log.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
    await expect.poll(() => log.evaluate((el) => el.scrollHeight > el.clientHeight * 2)).toBe(true);
    expect(await distance()).toBeLessThan(60);
    await log.evaluate((el) => el.scrollTo({ top: 0 }));
    const before = await log.evaluate((el) => el.scrollHeight);
    await expect.poll(() => log.evaluate((el) => el.scrollHeight)).toBeGreaterThan(before + 200);
    expect(await log.evaluate((el) => el.scrollTop)).toBe(0);
    await log.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
    await expect.poll(() => transcript(page).textContent(), { timeout: 15_000 }).toContain("That is the whole report.");
    await idle(page);
    await expect.poll(distance).toBeLessThan(60);
  });

  it("approves a change and answers the agent's questions as the call's result", async () => {
    let page = await openPanel("approval");
    await say(page, "Rename the checklist");
    await page.getByRole("button", { name: "Approve" }).click();
    await expect.poll(() => transcript(page).textContent()).toContain("Done: the checklist is now called");

    page = await openPanel("asks-questions");
    await say(page, "Write the report");
    await page.getByText("Question 1 of 3").waitFor();
    await idle(page);
    await expectAccessible(page);
    await shoot(page, "chat-question");
    await page.getByRole("radio", { name: /Leadership/ }).click();
    await page.getByRole("button", { name: "Next" }).click();
    await page.getByRole("checkbox", { name: /Funnel/ }).click();
    await page.getByRole("checkbox", { name: /Revenue/ }).click();
    await page.getByRole("button", { name: "Next" }).click();
    await page.getByPlaceholder("Type your answer").fill("Friday");
    await page.getByPlaceholder("Type your answer").press("Enter");
    await expect.poll(() => transcript(page).textContent()).toContain("Thanks. Writing it for Leadership.");
    const output = (await requests()).find((r) => r.kind === "output")!;
    expect(JSON.parse(output.body.input[0].output)).toEqual({
      answers: { "Who is the report for?": "Leadership", "Which sections should it have?": ["Funnel", "Revenue"], "When do you need it?": "Friday" },
    });
    expect(await page.locator(".quenro-chat-ask-pill").allTextContents()).toEqual(["Leadership", "Funnel", "Revenue", "Friday"]);
  });

  it("shows answers the service did not take on the stepper, which sends them again", async () => {
    const page = await openPanel("asks-questions");
    await say(page, "Write the report");
    await page.getByText("Question 1 of 3").waitFor();
    // Answered once the turn is at rest (the composer's Send is back), as the
    // case above does: on a crowded machine a choice clicked while the turn
    // was still coming in did not take, and "Next" stayed disabled.
    await idle(page);
    await page.getByRole("radio", { name: /Marketing/ }).click();
    await page.getByRole("button", { name: "Next" }).click();
    await page.getByRole("checkbox", { name: /Retention/ }).click();
    await page.getByRole("button", { name: "Next" }).click();
    await page.getByPlaceholder("Type your answer").fill("Monday");
    await ui.stage.service.control("POST", "/__test/fail", { method: "POST", path: "/v1/responses", status: 500 });
    await page.getByRole("button", { name: "Submit" }).click();
    const card = page.locator(".quenro-chat-ask");
    await expect.poll(() => card.getByRole("alert").textContent()).toBe("Could not send the answer: Request failed (500)");
    await idle(page);
    expect(await page.getByPlaceholder("Type your answer").inputValue()).toBe("Monday");
    await expectAccessible(page);
    await shoot(page, "chat-question-unsent");
    await page.getByRole("button", { name: "Submit" }).click();
    await expect.poll(() => transcript(page).textContent()).toContain("Thanks. Writing it for Marketing.");
    expect(await page.locator(".quenro-chat-op-delivery").count()).toBe(0);
    const outputs = (await requests()).filter((r) => r.kind === "output").map((r) => JSON.parse(r.body.input[0].output));
    expect(outputs).toEqual([{ answers: { "Who is the report for?": "Marketing", "Which sections should it have?": ["Retention"], "When do you need it?": "Monday" } }]);
  });

  it("follows a program's live steps and folds it once done; a failing step opens it", async () => {
    let page = await openPanel("runs-program", { pauseMs: 250 });
    await say(page, "Analyse the funnel");
    await page.locator(".quenro-chat-step.quenro-chat-op-running").first().waitFor();
    expect(await page.locator(".quenro-chat-op-fold-title").textContent()).toBe("Funnel analysis");
    await expectAccessible(page);
    await shoot(page, "chat-program-live");
    await expect.poll(() => transcript(page).textContent(), { timeout: 10_000 }).toContain("The report is written.");
    expect(await page.locator(".quenro-chat-program .quenro-chat-op-summary").textContent()).toBe("Mobile visitors leave twice as often at the form");
    await page.locator(".quenro-chat-program-row").click();
    expect(await page.locator(".quenro-chat-step .quenro-chat-op-meta").allTextContents()).toEqual(["3× · 390ms", "150ms"]);

    page = await openPanel("runs-program", { pauseMs: 10, failAt: 2 });
    await say(page, "Analyse the funnel");
    await expect.poll(() => transcript(page).textContent()).toContain("The program stopped");
    expect(await page.locator(".quenro-chat-program-row").getAttribute("aria-expanded")).toBe("true");
    expect(await page.locator(".quenro-chat-step").evaluateAll((rows) => rows.map((r) => r.className.match(/quenro-chat-op-(\w+)/)![1]))).toEqual(["failed", "failed"]);
  });

  it("moves nothing in a live program for a reader who asks for reduced motion", async () => {
    const page = await openPanel("runs-program", { pauseMs: 250 });
    await page.emulateMedia({ reducedMotion: "reduce" });
    await say(page, "Analyse the funnel");
    await page.locator(".quenro-chat-step.quenro-chat-op-running").first().waitFor();
    // Looked at again and again while the steps come in, each with its own entrance.
    const moving = new Set<string>();
    while (!(await transcript(page).textContent())?.includes("The report is written.")) {
      const names = await page.evaluate(() =>
        document.querySelector(".quenro-chat")!.getAnimations({ subtree: true }).map((a) => (a as CSSAnimation).animationName ?? "a script's animation"),
      );
      names.forEach((name) => moving.add(name));
    }
    expect([...moving]).toEqual([]);
  });

  it("pins a preview to the scene, which reaches an open live stream", async () => {
    const page = await openPanel("previews");
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { seen: string[] }).seen = seen;
      const token = localStorage.getItem("quenro.token")!;
      const source = new EventSource(`${localStorage.getItem("quenro.server")}/api/scenes/scn_launch/fetch/stream?token=${encodeURIComponent(token)}`);
      source.onmessage = (event) => seen.push(event.data);
    });
    await say(page, "Find the funnel report");
    await expect.poll(() => transcript(page).textContent()).toContain("Pin the report");
    // Opened once the turn is at rest: on a crowded machine rows opened while
    // it was still coming in were closed again.
    await idle(page);
    await page.getByRole("button", { name: /Docs Find/ }).click();
    await page.getByRole("button", { name: /Analytics Chart/ }).click();
    await expect.poll(() => page.locator(".quenro-chat-pin-button").count()).toBe(1);
    await expectAccessible(page);
    await shoot(page, "chat-preview");
    await page.getByRole("button", { name: /Pin: pin Funnel report/ }).click();
    await page.getByRole("button", { name: "Pinned to scene" }).waitFor();
    expect(await page.getByRole("button", { name: "Pinned to scene" }).isDisabled()).toBe(true);
    await expect.poll(() => page.evaluate(() => (window as unknown as { seen: string[] }).seen.some((d) => d.includes("doc-funnel-q3")))).toBe(true);
    await page.getByRole("button", { name: "Funnel report", exact: true }).click();
    await page.getByRole("dialog").waitFor();
  });

  it("shows the credits card when the world is out of credits, and its link opens the account page", async () => {
    const page = await openPanel("out-of-credits");
    await say(page, "Keep going");
    await page.getByText("Out of compute credits").waitFor();
    await expectAccessible(page);
    await shoot(page, "chat-credits");
    await page.getByRole("link", { name: /Add credits/ }).click();
    await page.getByText(`Signed in as ${SEED_EMAIL}`).waitFor();
    expect(new URL(page.url()).searchParams.get("scene_id")).toBe("scn_launch");
  });
});
