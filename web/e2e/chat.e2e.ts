import { describe, expect, it } from "vitest";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest, type Stage } from "./harness";
import { chatJobs, conversation, gaps, openChat as openChatWith, requestStarts, say, sentOutputs } from "./chatSteps";

const ui = useBrowserTest(signedInPage);

const openChat = (agent: string, params: Record<string, unknown> = {}) => openChatWith(ui, agent, params);

const jobs = (stage: Stage) => chatJobs(stage.service);
const outputs = () => sentOutputs(ui.stage.service);

describe("the chat engine against the service", () => {
  it("streams a turn into the list and ends idle", async () => {
    const page = await openChat("long-reply", { sections: 2, pauseMs: 5 });
    await say(page, "How did the launch go?");
    await expect.poll(() => conversation(page).textContent()).toContain("That is the whole report.");
    await page.getByRole("button", { name: "Send" }).and(page.getByText("Send")).waitFor();
    const [job] = await jobs(ui.stage);
    expect(Object.keys(job!.requests[0]!.body)).toEqual(["stream", "input", "scene_id"]);
    expect(job!.requests[0]!.body).toEqual({ stream: true, input: "How did the launch go?", scene_id: "scn_launch" });
    expect(await page.getByRole("alert").count()).toBe(0);
    await expectAccessible(page);
  });

  it("sends an approval and streams what follows it", async () => {
    const page = await openChat("approval");
    await say(page, "Rename the checklist");
    await page.getByRole("button", { name: "Approve" }).click();
    await expect.poll(() => conversation(page).textContent()).toContain("Done: the checklist is now called");
    const [job] = await jobs(ui.stage);
    const approval = job!.requests.find((r) => r.kind === "approval")!;
    expect(Object.keys(approval.body)).toEqual(["tool_call_id", "stream"]);
  });

  it("sends a rejection as the call's output; Run without a runner does nothing", async () => {
    const page = await openChat("rejected");
    await say(page, "List the build folder");
    await page.getByRole("button", { name: "Run" }).click();
    await page.getByRole("button", { name: "Reject" }).click();
    await expect.poll(() => conversation(page).textContent()).toContain("All right, I will not look there.");
    const sent = await outputs();
    expect(sent).toHaveLength(1);
    expect(sent[0]!.body.input).toEqual([{ type: "function_call_output", call_id: expect.stringMatching(/^call_/), output: "user_declined" }]);
    expect(Object.keys(sent[0]!.body)).toEqual(["previous_response_id", "input", "stream"]);
  });

  it("picks a dropped stream up after the last event it saw", async () => {
    const page = await openChat("drops-stream");
    await say(page, "Tell me in two parts");
    const whole = "Part one of the answer. Part two, sent after the break. The end.";
    await expect.poll(() => conversation(page).textContent(), { timeout: 10_000 }).toContain(whole);
    const [job] = await jobs(ui.stage);
    expect(job!.reattaches.length).toBeGreaterThan(0);
    expect(job!.reattaches[0]).toEqual(expect.any(Number));
    expect((await conversation(page).textContent())!.split("The end.")).toHaveLength(2);
  });

  it("shows a failure in the middle of a turn and keeps what streamed", async () => {
    const page = await openChat("fails-mid-stream");
    await say(page, "Crunch the numbers");
    await expect.poll(() => page.getByRole("alert").textContent()).toContain("Overloaded");
    expect(await conversation(page).textContent()).toContain("Looking into the numbers now");
  });

  it("delivers a rejection sent while a new turn streams, retrying while the service refuses it", async () => {
    const page = await openChat("slow-to-wait", { interjectMs: 3_000 });
    await say(page, "What is in my home folder?");
    await page.getByRole("button", { name: "Send" }).and(page.getByText("Send")).waitFor();
    await say(page, "Never mind that");
    await expect.poll(() => conversation(page).textContent()).toContain("Noted:");
    await page.getByRole("button", { name: "Reject" }).click();
    await expect.poll(() => conversation(page).textContent(), { timeout: 10_000 }).toContain("No problem, I skipped it.");
    const sent = await outputs();
    expect(sent.map((r) => r.status)).toEqual([...sent.slice(0, -1).map(() => 409), 200]);
    expect(sent.length).toBeGreaterThan(1);
    expect(sent.at(-1)!.body.input[0].output).toBe("user_declined");
    expect(await conversation(page).textContent()).toContain('Noted: "Never mind that". The folder list is still pending.');
  });

  it("shows a failed hand-over on the call and lets it be answered again", async () => {
    const page = await openChat("rejected");
    await say(page, "List the build folder");
    const reject = page.getByRole("button", { name: "Reject" });
    await reject.waitFor();
    await ui.stage.service.control("POST", "/__test/fail", { method: "POST", path: "/v1/responses", status: 500 });
    await reject.click();
    await expect.poll(() => page.locator(".quenro-chat-op-delivery").textContent()).toBe("Could not send the answer: Request failed (500)");
    expect(await page.locator(".quenro-chat-error").textContent()).toContain("Request failed (500)");
    await reject.click();
    await expect.poll(() => conversation(page).textContent()).toContain("All right, I will not look there.");
    expect(await page.locator(".quenro-chat-op-delivery").count()).toBe(0);
    expect((await outputs()).map((r) => r.body.input[0].output)).toEqual(["user_declined"]);
  });

  it("waits before the next snapshot when a re-attached stream ends at once, even with a terminal event", async () => {
    const page = await openChat("drops-stream", { gapMs: 7_000 });
    const snapshots = await requestStarts(page, (url) => url.pathname.startsWith("/v2/jobs/"));
    let reattached = 0;
    // The service still reports the job running; the stream it hands back
    // ends at once with a terminal event.
    await page.route(
      (url) => url.pathname.startsWith("/v1/responses/") && url.searchParams.get("stream") === "true",
      (route) => {
        reattached++;
        return route.fulfill({
          status: 200,
          headers: { "content-type": "text/event-stream", "access-control-allow-origin": "*" },
          body: 'event: response.completed\ndata: {"response":{"status":"completed"}}\n\n',
        });
      },
    );
    await say(page, "Tell me in two parts");
    await expect.poll(async () => (await snapshots()).length, { timeout: 10_000 }).toBeGreaterThanOrEqual(3);
    expect(reattached).toBeGreaterThanOrEqual(2);
    for (const gap of gaps((await snapshots()).slice(0, 3))) expect(gap).toBeGreaterThanOrEqual(950);
    // A stream that stays open is followed again, and the rest arrives.
    await page.unrouteAll();
    await expect.poll(() => conversation(page).textContent(), { timeout: 20_000 }).toContain("The end.");
  });

  it("offers a result the service refuses with 409 five times in all, ever longer apart, then shows the refusal", async () => {
    const page = await openChat("slow-to-wait", { holdMs: 20_000 });
    await say(page, "What is in my home folder?");
    await page.getByRole("button", { name: "Reject" }).click();
    await expect.poll(() => page.locator(".quenro-chat-op-delivery").textContent(), { timeout: 10_000 }).toContain(
      "Could not send the answer: the run is not yet waiting for an answer to call_",
    );
    const sent = await outputs();
    expect(sent.map((r) => r.status)).toEqual([409, 409, 409, 409, 409]);
    expect(sent.every((r) => r.body.input[0].output === "user_declined")).toBe(true);
    // Between the five offers of the result, as the service received them.
    const waits = gaps(sent.map((r) => r.at));
    expect(waits).toHaveLength(4);
    [300, 600, 900, 1_200].forEach((least, i) => expect(waits[i]).toBeGreaterThanOrEqual(least - 50));
    expect(await page.locator(".quenro-chat-error").textContent()).toContain("the run is not yet waiting for an answer");
  });

  it("does not offer an approval the service refuses with 409 again", async () => {
    const page = await openChat("approval", { holdMs: 20_000 });
    await say(page, "Rename the checklist");
    await page.getByRole("button", { name: "Approve" }).click();
    await expect.poll(() => page.locator(".quenro-chat-error").textContent(), { timeout: 10_000 }).toContain(
      "the run is not yet waiting for an answer",
    );
    const [job] = await jobs(ui.stage);
    expect(job!.requests.filter((r) => r.kind === "approval").map((r) => r.status)).toEqual([409]);
  });
});
