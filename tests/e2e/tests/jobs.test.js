// A job in the real window: the job sheet frames the service's job page,
// which comes from another origin, and hands it what the user writes.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import webdriver from "selenium-webdriver";

import { launchApp, openAppPage, signInWindow } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";
import { findVisible } from "../lib/ui.js";

const { By } = webdriver;
const JOB_PAGE = "quenro://app/northwind-labs/spring-launch?job=job_announce";

describe("a job in the window", () => {
  let app;
  before(async () => {
    app = await launchApp({ service: true });
    await signInWindow(app);
  });
  after(async () => {
    await app?.close();
  });

  it("opens the job's page in the sheet and delivers a follow-up to it", async () => {
    const { driver } = app;
    await openAppPage(driver, JOB_PAGE);
    const frame = await findVisible(driver, By.css("iframe.job-frame.loaded"), 30000);
    // The frame is named by the job first, then by its title once the job's record is in.
    await waitUntil(async () => (await frame.getAttribute("title")) === "Draft the launch announcement", 30000, "the frame titled by the job");
    const src = new URL(await frame.getAttribute("src"));
    assert.deepEqual([src.origin, src.pathname, src.searchParams.get("embed")], [app.service.url, "/v2-job/job_announce", "1"]);

    await driver.switchTo().frame(frame);
    await findVisible(driver, By.css(".turn.agent"));
    await driver.switchTo().defaultContent();

    const field = await findVisible(driver, By.css(".job-sheet textarea.composer-input"));
    await driver.executeScript(
      `const field = arguments[0];
       field.focus();
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, arguments[1]);
       field.dispatchEvent(new Event("input", { bubbles: true }));`,
      field,
      "Add a pricing table",
    );
    await driver.executeScript(`arguments[0].dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));`, field);
    await waitUntil(
      async () => {
        const { sends } = await (await fetch(`${app.service.url}/__test/job-frames`)).json();
        return sends.some((s) => s.page === "v2-job" && s.id === "job_announce" && s.text === "Add a pricing table");
      },
      20000,
      "the follow-up reaching the job page",
    );
    assert.equal(await field.getAttribute("value"), "");
    await driver.switchTo().frame(await findVisible(driver, By.css("iframe.job-frame")));
    await findVisible(driver, By.xpath(`//div[contains(@class, "turn") and normalize-space()="Add a pricing table"]`));
    await driver.switchTo().defaultContent();
  });
});
