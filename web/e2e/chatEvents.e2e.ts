import { describe, expect, it } from "vitest";
import { signedInPage, useBrowserTest } from "./harness";

const ui = useBrowserTest(signedInPage);

const ANSWER = "Counted the files in the folder: there are seven of them.";
// What the service's ignored events carry; it must never reach the screen.
const IGNORED = "This belongs to an event the client ignores.";

describe("a turn streamed as chat-completion chunks", () => {
  it.each([
    ["quenro.done", {}],
    ["a block of [DONE]", { ending: "[DONE]" }],
  ])("shows the chunks' text, none of the ignored events, and ends by %s", async (_ending, params) => {
    const { page, stage } = ui;
    await stage.service.control("POST", "/__test/chat/agent", { agent: "completion-forms", params });
    // Snapshots wait until the streamed list has been looked at: a snapshot
    // replaces the list, and would show the text even if the stream's were lost.
    let releaseSnapshots!: () => void;
    const snapshotsHeld = new Promise<void>((resolve) => (releaseSnapshots = resolve));
    await page.route(
      (url) => url.pathname.startsWith("/v2/jobs/"),
      async (route) => {
        await snapshotsHeld;
        await route.continue();
      },
    );
    await page.goto(`${stage.app.url}/?v2chat=scn_launch`);
    const conversation = page.getByRole("log", { name: "Conversation" });
    await page.evaluate((ignored) => {
      const seen = new MutationObserver(() => {
        if (document.body.textContent?.includes(ignored)) document.body.dataset.sawIgnored = "yes";
      });
      seen.observe(document.body, { subtree: true, childList: true, characterData: true });
    }, IGNORED);

    await page.locator(".quenro-chat-input").fill("How many files are there?");
    await page.getByRole("button", { name: "Send" }).click();
    await expect.poll(() => conversation.textContent()).toContain(ANSWER);
    releaseSnapshots();
    await page.getByRole("button", { name: "Send" }).and(page.getByText("Send")).waitFor();

    expect((await conversation.textContent())!.split(ANSWER)).toHaveLength(2);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.evaluate(() => document.body.dataset.sawIgnored)).toBeUndefined();
  });
});
