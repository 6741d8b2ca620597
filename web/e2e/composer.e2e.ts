import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest } from "./harness";

// Chromium's fake microphone plays a tone and needs no permission prompt.
const ui = useBrowserTest(signedInPage, ["--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream"]);

const TRANSCRIPT = "Please summarise the open issues for the launch.";

async function openScene(page: Page): Promise<void> {
  await page.goto(ui.stage.app.url + "/northwind-labs/spring-launch");
  await page.getByRole("button", { name: /^Agent: / }).and(page.locator(":enabled")).waitFor();
}

const field = (page: Page) => page.getByRole("textbox", { name: "Message" });

describe("composer in the scene pane", () => {
  it("uploads attachments with progress, marks a refused one, and passes the checks", async () => {
    const page = ui.page;
    await openScene(page);
    // A slow line, so the progress bar has values to show between 0 and 100.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: 2 * 1024 * 1024 });
    await ui.stage.service.control("POST", "/__test/fail", { path: "/api/uploads/multipart", status: 507, body: '{"error":"Storage is full"}' });

    await field(page).fill("Compare these two drafts");
    const chooser = page.locator('input[type="file"]:not([accept])');
    await chooser.setInputFiles([{ name: "refused.txt", mimeType: "text/plain", buffer: Buffer.from("first in, refused") }]);
    await page.getByText("Storage is full").waitFor();
    await chooser.setInputFiles([{ name: "draft.pdf", mimeType: "application/pdf", buffer: Buffer.alloc(3 * 1024 * 1024, 7) }]);
    const bar = page.getByRole("progressbar", { name: "Uploading draft.pdf" });
    await bar.waitFor();
    const seen = new Set<string>();
    while (await bar.isVisible()) {
      seen.add((await bar.getAttribute("aria-valuenow").catch(() => null)) ?? "none");
      await page.waitForTimeout(50);
    }
    expect([...seen].some((v) => Number(v) > 0 && Number(v) < 100)).toBe(true);

    const chips = page.getByRole("list", { name: "Attachments" }).getByRole("listitem");
    await expect.poll(() => chips.allTextContents()).toEqual([expect.stringContaining("Storage is full"), expect.stringMatching(/draft\.pdf3\.0 MB×$/)]);
    await expectAccessible(page, { include: ".composer-wrap" });

    // The refused chip goes; the message can go out with the one that made it.
    await chips.first().getByRole("button", { name: "Remove attachment" }).click();
    await expect.poll(() => chips.count()).toBe(1);
    const send = page.getByRole("button", { name: "Send" });
    expect(await send.isEnabled()).toBe(true);
  });

  it("turns a voice note into text through the service", async () => {
    const page = ui.page;
    await openScene(page);
    await field(page).fill("Status:");
    await page.getByRole("button", { name: "Voice input" }).click();
    const stop = page.getByRole("button", { name: "Tap to transcribe (Esc to cancel)" });
    await stop.waitFor();
    expect(await field(page).getAttribute("placeholder")).toBe("Listening…");
    await expect.poll(() => stop.textContent()).toMatch(/^0:0[1-9]$/);
    await expectAccessible(page, { include: ".composer-wrap" });
    await stop.click();
    await expect.poll(() => field(page).inputValue()).toBe(`Status: ${TRANSCRIPT}`);
    await page.getByRole("button", { name: "Voice input" }).waitFor();
  });

  it("drops a voice note on Escape without asking the service", async () => {
    const page = ui.page;
    await openScene(page);
    const asked: string[] = [];
    page.on("request", (r) => asked.push(new URL(r.url()).pathname));
    await page.getByRole("button", { name: "Voice input" }).click();
    await page.getByRole("button", { name: "Tap to transcribe (Esc to cancel)" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Voice input" }).waitFor();
    expect(asked).not.toContain("/api/transcribe");
    expect(await field(page).inputValue()).toBe("");
  });

  it("keeps a draft per scene across a reload, and opens the agent menu by the service's list", async () => {
    const page = ui.page;
    await openScene(page);
    await field(page).fill("Half a thought");
    await page.reload();
    await field(page).waitFor();
    await expect.poll(() => field(page).inputValue()).toBe("Half a thought");

    await page.getByRole("button", { name: /^Agent: / }).click();
    const menu = page.getByRole("menu", { name: "Agents" });
    expect(await menu.getByRole("group").evaluateAll((groups) => groups.map((g) => g.getAttribute("aria-label")))).toEqual(["Recommended", "More models"]);
    await expectAccessible(page, { include: ".composer-wrap" });
    await menu.getByRole("menuitemradio", { name: /Scout/ }).click();
    await page.getByRole("button", { name: "Agent: Scout" }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("quenro.composer.agentId"))).toBe("agt_scout");
  });
});
