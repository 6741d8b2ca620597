// The chat panel start mode in the real window: the agent lists a folder of
// this computer's home through the host tools, and the listing shows in the
// transcript.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { openChat, sendMessage, typeMessage } from "../lib/chat.js";
import { launchApp, signInWindow } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";

describe("the chat panel start mode", () => {
  let app;
  before(async () => {
    app = await launchApp({ service: true });
    await signInWindow(app);
  });
  after(async () => {
    await app?.close();
  });

  it("lets the agent list a folder of the home and shows the listing", async () => {
    const folder = path.join(app.home, "field-notes");
    fs.mkdirSync(folder);
    fs.writeFileSync(path.join(folder, "harbour-survey.txt"), "tides\n");
    fs.mkdirSync(path.join(folder, "sketches"));
    await openChat(app, [{ name: "host_list_dir", input: { path: "~/field-notes" } }]);
    const text = () => app.run(`return document.querySelector('[role="log"]')?.textContent ?? ""`);
    await waitUntil(async () => (await text()).includes("Ask anything. Tools, approvals, results all stream live."), 15000, "the empty chat panel");
    await typeMessage(app, "What is in my field notes?");
    await sendMessage(app);

    await waitUntil(async () => (await text()).includes("All done."), 90000, "the end of the turn");
    const row = `[data-tool="host_list_dir"]`;
    assert.equal(await app.run(`return document.querySelector(arguments[0]).classList.contains("quenro-chat-op-completed")`, row), true);
    await app.run(`document.querySelector(arguments[0] + " .quenro-chat-op-row").click()`, row);
    await waitUntil(async () => (await text()).includes("harbour-survey.txt"), 5000, "the listing in the transcript");
    const shown = await text();
    assert.ok(shown.includes("sketches"), "the folder's subfolder is listed");
    assert.ok(shown.includes(path.join(folder, "harbour-survey.txt")), "entries carry their full path");
    // The question stays in its bubble and the box is empty for the next one.
    assert.equal(await app.run(`return document.querySelector(".quenro-chat-msg-user").textContent.includes("What is in my field notes?")`), true);
    assert.equal(await app.run(`return document.querySelector(".quenro-chat-input").value`), "");
  });
});
