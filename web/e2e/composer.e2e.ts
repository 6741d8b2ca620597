import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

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
    await expectFitsNarrow(page);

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

// Every stream the page is handed by a device, so a test can count the
// tracks still live after each way a recording ends; `hold` keeps each
// device's answer back, as a permission prompt would, until `answer`.
async function watchDevices(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const handed: MediaStream[] = [];
    let held: Promise<void> | null = null;
    const media = {
      calls: { user: 0, display: 0 },
      withoutVideo: false,
      hold() {
        held = new Promise((resolve) => (media.answer = () => ((held = null), resolve())));
      },
      answer: () => {},
      live: () => handed.flatMap((s) => s.getTracks()).filter((t) => t.readyState === "live").length,
    };
    (window as unknown as { media: typeof media }).media = media;
    const devices = navigator.mediaDevices;
    const wrap = (name: "getUserMedia" | "getDisplayMedia", key: "user" | "display") => {
      const original = devices[name].bind(devices);
      devices[name] = async (constraints?: MediaStreamConstraints) => {
        media.calls[key]++;
        const stream = await original(constraints);
        handed.push(stream);
        if (key === "display" && media.withoutVideo) for (const track of stream.getVideoTracks()) stream.removeTrack(track);
        if (held) await held;
        return stream;
      };
    };
    wrap("getUserMedia", "user");
    wrap("getDisplayMedia", "display");
  });
}

interface Media {
  calls: { user: number; display: number };
  withoutVideo: boolean;
  hold(): void;
  answer(): void;
  live(): number;
}
const devices = (page: Page) => page.evaluate(() => (window as unknown as { media: Media }).media.calls);
const liveTracks = (page: Page) => page.evaluate(() => (window as unknown as { media: Media }).media.live());
const hold = (page: Page) => page.evaluate(() => (window as unknown as { media: Media }).media.hold());
const answer = (page: Page) => page.evaluate(() => (window as unknown as { media: Media }).media.answer());
// Two presses in one task, faster than any device can answer.
const pressTwice = (page: Page, selector: string) =>
  page.evaluate((s) => {
    const button = document.querySelector<HTMLButtonElement>(s)!;
    button.click();
    button.click();
  }, selector);

describe("recorders", () => {
  it("record one voice note at a time, finish it once and leave no microphone on after any end", async () => {
    const page = ui.page;
    await watchDevices(page);
    await openScene(page);
    const transcriptions: string[] = [];
    page.on("request", (r) => new URL(r.url()).pathname === "/api/transcribe" && transcriptions.push(r.method()));
    const mic = ".composer-wrap .composer-mic";

    // Pressed twice while the permission is pending: one microphone, a busy button.
    await hold(page);
    await pressTwice(page, mic);
    const voice = page.getByRole("button", { name: "Voice input" });
    expect([await voice.isDisabled(), await voice.getAttribute("aria-busy")]).toEqual([true, "true"]);
    await pressTwice(page, mic);
    await answer(page);
    const stop = page.getByRole("button", { name: "Tap to transcribe (Esc to cancel)" });
    await stop.waitFor();
    expect(await devices(page)).toEqual({ user: 1, display: 0 });

    // Stop pressed twice: one transcription, one transcript.
    await pressTwice(page, mic);
    await expect.poll(() => field(page).inputValue()).toBe(TRANSCRIPT);
    await voice.waitFor();
    expect(transcriptions).toEqual(["POST"]);
    expect(await liveTracks(page)).toBe(0);

    // Escape, then a refused transcription: nothing stays on either way.
    await voice.click();
    await stop.waitFor();
    await page.keyboard.press("Escape");
    await voice.waitFor();
    expect(await liveTracks(page)).toBe(0);
    await ui.stage.service.control("POST", "/__test/fail", { path: "/api/transcribe", status: 500, body: "Transcriber down" });
    await voice.click();
    await stop.waitFor();
    // Send pressed twice while recording: still one transcription.
    await pressTwice(page, ".composer-wrap .composer-send");
    await page.getByRole("alert").filter({ hasText: "Transcriber down" }).waitFor();
    expect(transcriptions).toEqual(["POST", "POST"]);
    expect(await liveTracks(page)).toBe(0);
    expect(await field(page).inputValue()).toBe(TRANSCRIPT);
  });

  it("record the screen once per press, stage at most one file and stop every track on a failed start", async () => {
    const page = ui.page;
    await watchDevices(page);
    await openScene(page);
    const uploads: string[] = [];
    page.on("request", (r) => new URL(r.url()).pathname === "/api/uploads/multipart" && uploads.push(r.method()));
    const button = ".composer-wrap .composer-screen";

    await hold(page);
    await pressTwice(page, button);
    const record = page.getByRole("button", { name: "Record screen + voice" });
    expect([await record.isDisabled(), await record.getAttribute("aria-busy")]).toEqual([true, "true"]);
    await answer(page);
    const stop = page.getByRole("button", { name: "Stop recording" });
    await stop.waitFor();
    expect(await devices(page)).toEqual({ user: 1, display: 1 });
    // Stop pressed twice: at most one file. (On a busy machine Chromium's
    // encoder may not have written a frame yet, and an empty recording
    // stages nothing.)
    await pressTwice(page, button);
    await record.waitFor();
    const chips = page.getByRole("list", { name: "Attachments" }).getByRole("listitem");
    await expect.poll(() => chips.count()).toBe(uploads.length);
    expect(uploads.length).toBeLessThanOrEqual(1);
    expect(await liveTracks(page)).toBe(0);

    // A shared screen without video fails the start; the microphone goes too.
    await page.evaluate(() => ((window as unknown as { media: Media }).media.withoutVideo = true));
    await record.click();
    await page.getByRole("alert").filter({ hasText: "No screen video track" }).waitFor();
    expect(await devices(page)).toEqual({ user: 2, display: 2 });
    expect(await liveTracks(page)).toBe(0);
  });

  it("let go of devices that answer after the composer has gone", async () => {
    const page = ui.page;
    await watchDevices(page);
    await page.goto(ui.stage.app.url + "/northwind-labs/spring-launch?job=job_announce");
    const sheet = page.locator(".job-sheet");
    await sheet.getByRole("button", { name: "Voice input" }).waitFor();
    await hold(page);
    await pressTwice(page, ".job-sheet .composer-mic");
    await pressTwice(page, ".job-sheet .composer-screen");
    await page.keyboard.press("Escape");
    await sheet.waitFor({ state: "detached" });
    await answer(page);
    await expect.poll(() => devices(page)).toEqual({ user: 1, display: 1 });
    await expect.poll(() => liveTracks(page)).toBe(0);
  });
});
