import { describe, expect, it } from "vitest";
import { conversation, idle, openChat, say } from "./chatSteps";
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
    const page = await openChat(ui, "completion-forms", params);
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
    await page.evaluate((ignored) => {
      const seen = new MutationObserver(() => {
        if (document.body.textContent?.includes(ignored)) document.body.dataset.sawIgnored = "yes";
      });
      seen.observe(document.body, { subtree: true, childList: true, characterData: true });
    }, IGNORED);

    await say(page, "How many files are there?");
    await expect.poll(() => conversation(page).textContent()).toContain(ANSWER);
    releaseSnapshots();
    await idle(page);

    expect((await conversation(page).textContent())!.split(ANSWER)).toHaveLength(2);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.evaluate(() => document.body.dataset.sawIgnored)).toBeUndefined();
  });
});
