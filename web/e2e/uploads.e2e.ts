import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { expectAccessible } from "./axe";
import { signedInPage, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(signedInPage);

async function openScene(page: Page): Promise<void> {
  await page.goto(ui.stage.app.url + "/northwind-labs/spring-launch");
  await page.locator(".quenro-drop-host .scene-section").first().waitFor();
}

// Drags made-up files (or text) over the pane the way the browser would.
function drag(page: Page, events: string[], files: { name: string; size: number }[], text = false) {
  return page.evaluate(
    ({ events, files, text }) => {
      const host = document.querySelector(".quenro-drop-host")!;
      const data = new DataTransfer();
      for (const f of files) data.items.add(new File([new Uint8Array(f.size).fill(65)], f.name, { type: "text/plain" }));
      if (text) data.setData("text/plain", "just words");
      for (const type of events) host.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    { events, files, text },
  );
}

const rows = (page: Page) => page.locator(".quenro-pending-row");
const gridNames = (page: Page) => page.locator(".scene-section[aria-label='Assets']").innerText();

describe("scene uploads", () => {
  it("turns a drop of several files into assets, four at a time, with progress", async () => {
    const page = ui.page;
    await openScene(page);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: 4 * 1024 * 1024 });
    let running = 0;
    let most = 0;
    page.on("request", (r) => {
      if (r.method() === "PUT") most = Math.max(most, ++running);
    });
    const settled = (r: { method(): string }) => {
      if (r.method() === "PUT") running--;
    };
    page.on("requestfinished", settled);
    page.on("requestfailed", settled);

    const files = Array.from({ length: 6 }, (_, i) => ({ name: `survey-${i + 1}.csv`, size: 1024 * 1024 + i }));
    await drag(page, ["dragenter", "dragover", "drop"], files);
    await expect.poll(() => rows(page).count()).toBe(6);
    await page.getByRole("progressbar", { name: "Uploading survey-1.csv" }).waitFor();
    await expectAccessible(page, { include: ".quenro-pending" });
    await expect.poll(() => rows(page).count(), { timeout: 20_000 }).toBe(0);
    expect(most).toBeGreaterThan(1);
    expect(most).toBeLessThanOrEqual(4);
    await expect.poll(() => gridNames(page)).toContain("survey-6.csv");
    for (const f of files) expect(await gridNames(page)).toContain(f.name);
  });

  it("keeps every dropped file's asset when an older scene sync answers last", async () => {
    const page = ui.page;
    await openScene(page);
    // The sync the first drop starts is held until the second drop's asset
    // shows, then its answer, older than the scene by then, is let through.
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    let delivered!: () => void;
    const staleDelivered = new Promise<void>((resolve) => (delivered = resolve));
    let syncs = 0;
    await page.route(/\/api\/scenes\/[^/]+\/fetch(\?|$)/, async (route) => {
      if (++syncs > 1) return route.continue();
      const response = await route.fetch();
      await released;
      await route.fulfill({ response });
      delivered();
    });
    await drag(page, ["dragenter", "dragover", "drop"], [{ name: "early.csv", size: 1000 }]);
    await expect.poll(() => syncs).toBe(1);
    await drag(page, ["dragenter", "dragover", "drop"], [{ name: "late.csv", size: 1000 }]);
    await expect.poll(() => gridNames(page)).toContain("late.csv");
    // Counts the sync answers the page reads from here on: what it does with
    // one runs in the same turn as the read, and shows by the next frames.
    await page.evaluate(() => {
      const seen = window as unknown as { __syncAnswersRead: number };
      seen.__syncAnswersRead = 0;
      const read = Response.prototype.text;
      Response.prototype.text = function (this: Response) {
        const body = read.call(this);
        if (/\/api\/scenes\/[^/]+\/fetch(\?|$)/.test(this.url)) void body.then(() => (seen.__syncAnswersRead += 1));
        return body;
      };
    });
    release();
    await staleDelivered;
    await expect.poll(() => page.evaluate(() => (window as unknown as { __syncAnswersRead: number }).__syncAnswersRead)).toBeGreaterThan(0);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await expect.poll(() => rows(page).count()).toBe(0);
    for (const name of ["early.csv", "late.csv"]) expect(await gridNames(page)).toContain(name);
  });

  it("shows the overlay only for files, and keeps failed rows until dismissed", async () => {
    const page = ui.page;
    await openScene(page);
    const overlay = page.getByText("Drop to add to this scene");
    await drag(page, ["dragenter"], [], true);
    expect(await overlay.count()).toBe(0);
    await drag(page, ["dragenter", "dragenter", "dragleave"], [{ name: "x.txt", size: 1 }]);
    await overlay.waitFor();
    await expectAccessible(page, { include: ".quenro-dropzone" });
    await drag(page, ["dragleave"], [{ name: "x.txt", size: 1 }]);
    await overlay.waitFor({ state: "detached" });

    await ui.stage.service.control("POST", "/__test/fail", { path: "/api/uploads/presign", status: 403, body: '{"error":"Quota reached"}' });
    await ui.stage.service.control("POST", "/__test/fail", { method: "POST", path: "/api/scenes/scn_launch/assets", status: 500, body: "" });
    await drag(page, ["dragenter", "drop"], [{ name: "first.txt", size: 10 }, { name: "second.txt", size: 20 }]);
    // The two announcements race, so either file may be the refused one.
    const errors = async () => (await rows(page).locator(".quenro-pending-error").allTextContents()).sort();
    await expect.poll(errors).toEqual([
      "Quota reached",
      expect.stringMatching(/^(first|second)\.txt was stored but could not be added to the scene: Could not add file to scene \(500\)$/),
    ]);
    await expectAccessible(page, { include: ".quenro-pending" });
    await expectFitsNarrow(page);
    await rows(page).first().getByRole("button", { name: "Dismiss" }).click();
    await expect.poll(() => rows(page).count()).toBe(1);
  });

  it("sends files pasted into the composer to the composer, not the scene", async () => {
    const page = ui.page;
    await openScene(page);
    await page.getByRole("textbox", { name: "Message" }).evaluate((field) => {
      const data = new DataTransfer();
      data.items.add(new File(["pasted"], "clip.png", { type: "image/png" }));
      field.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await page.getByRole("list", { name: "Attachments" }).getByText("clip.png").waitFor();
    expect(await rows(page).count()).toBe(0);
  });

  it("uploads files pasted outside any text field to the scene, and leaves editable text and plain words alone", async () => {
    const page = ui.page;
    await openScene(page);
    const asked: string[] = [];
    page.on("request", (r) => r.url().includes("/api/uploads/presign") && asked.push(r.method()));
    // Each paste answers whether its default went ahead.
    const paste = (where: "page" | "editable", withFile: boolean) =>
      page.evaluate(
        ({ where, withFile }) => {
          let target: Element = document.querySelector(".quenro-drop-host .scene-section")!;
          if (where === "editable") {
            target = document.createElement("div");
            target.setAttribute("contenteditable", "");
            document.body.append(target);
          }
          const data = new DataTransfer();
          if (withFile) data.items.add(new File(["quarterly numbers"], "pasted-report.csv", { type: "text/csv" }));
          else data.setData("text/plain", "just words");
          const went = target.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
          if (where === "editable") target.remove();
          return went;
        },
        { where, withFile },
      );
    expect([await paste("editable", true), await paste("page", false)]).toEqual([true, true]);
    expect(await paste("page", true)).toBe(false);
    await expect.poll(() => gridNames(page)).toContain("pasted-report.csv");
    expect(asked).toEqual(["POST"]);
    expect(await page.locator(".composer-staged").count()).toBe(0);
  });
});
