// The chat panel of the real window, answered by the stand-in's scripted
// host-tools agent.
import assert from "node:assert/strict";

import { APP_INDEX, openAppPage } from "./harness.js";
import { waitUntil } from "./processes.js";

// One of the stand-in's test routes; anything but 200 fails the test.
export async function control(app, method, route, body) {
  const answer = await fetch(`${app.service.url}${route}`, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  }).catch((error) => {
    throw new Error(`${method} ${route}: ${error.message} (${error.cause?.code ?? error.cause?.message ?? "no cause given"}); ${app.service.state()}`);
  });
  assert.equal(answer.status, 200, `${method} ${route}`);
  return answer.json();
}

// A new chat in the panel whose agent makes these calls (with the agent's
// further `params`, such as the computer they are addressed to), once the
// page has told the service what this computer is (that rides on the first
// request).
export async function openChat(app, calls, params = {}) {
  await control(app, "POST", "/__test/chat/agent", { agent: "host-tools", params: { calls, ...params } });
  await openAppPage(app.driver, `${APP_INDEX}?v2chat=scn_launch`);
  await waitUntil(() => app.run(`return document.querySelector(".quenro-chat-input") !== null`), 15000, "the chat box");
  await waitUntil(() => app.run(`return localStorage.getItem("quenro.host.targetId") !== null`), 15000, "the host harness");
}

// Types into the chat box as a user would and waits for Send to come on.
export async function typeMessage(app, message) {
  await app.run(
    `const box = document.querySelector(".quenro-chat-input");
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(box, arguments[0]);
     box.dispatchEvent(new Event("input", { bubbles: true }));`,
    message,
  );
  await waitUntil(() => app.run(`return !document.querySelector(".quenro-chat-send").disabled`), 15000, "Send to come on");
}

export function sendMessage(app) {
  return app.run(`document.querySelector(".quenro-chat-send").click()`);
}
