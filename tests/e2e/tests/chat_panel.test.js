// The chat panel start mode in the real window: the agent lists a folder of
// this computer's home through the host tools, and the listing shows in the
// transcript.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { APP_INDEX, launchApp, waitForAppPage } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";

describe("the chat panel start mode", () => {
  let app;
  before(async () => {
    app = await launchApp({ service: true });
    const login = await fetch(`${app.service.url}/auth/login`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email: "ada@example.com", password: "difference-engine" }),
    });
    const { token } = await login.json();
    await app.run(`localStorage.setItem("quenro.server", arguments[0]); localStorage.setItem("quenro.token", arguments[1]);`, app.service.url, token);
  });
  after(async () => {
    await app?.close();
  });

  it("lets the agent list a folder of the home and shows the listing", async () => {
    const folder = path.join(app.home, "field-notes");
    fs.mkdirSync(folder);
    fs.writeFileSync(path.join(folder, "harbour-survey.txt"), "tides\n");
    fs.mkdirSync(path.join(folder, "sketches"));
    const agent = await fetch(`${app.service.url}/__test/chat/agent`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ agent: "host-tools", params: { calls: [{ name: "host_list_dir", input: { path: "~/field-notes" } }] } }),
    });
    assert.equal(agent.status, 200);

    await app.driver.get(`${APP_INDEX}?v2chat=scn_launch`);
    await waitForAppPage(app.driver);
    const text = () => app.run(`return document.querySelector('[role="log"]')?.textContent ?? ""`);
    await waitUntil(async () => (await text()).includes("Ask anything. Tools, approvals, results all stream live."), 15000, "the empty chat panel");
    await waitUntil(() => app.run(`return localStorage.getItem("quenro.host.targetId") !== null`), 15000, "the host harness");

    await app.run(
      `const box = document.querySelector(".quenro-chat-input");
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(box, arguments[0]);
       box.dispatchEvent(new Event("input", { bubbles: true }));`,
      "What is in my field notes?",
    );
    await waitUntil(() => app.run(`return !document.querySelector(".quenro-chat-send").disabled`), 5000, "Send to come on");
    await app.run(`document.querySelector(".quenro-chat-send").click()`);

    await waitUntil(async () => (await text()).includes("All done."), 30000, "the end of the turn");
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
