// The sign-in check when a page starts: a check that the page's own leaving
// cuts short (a reload, another address) keeps the user signed in. The
// engine fails such a request just as it fails one to an unreachable service.
import assert from "node:assert/strict";
import net from "node:net";
import { after, before, describe, it } from "node:test";
import webdriver from "selenium-webdriver";

import { APP_INDEX, launchApp, openAppPage, signInWindow } from "../lib/harness.js";
import { waitUntil } from "../lib/processes.js";
import { findVisible } from "../lib/ui.js";

const { By } = webdriver;
const SCENE_PAGE = "quenro://app/northwind-labs/spring-launch";

// A way to the service that holds the first connection made through it,
// unanswered, and passes every later one on.
async function startHoldingRelay(target) {
  const held = [];
  const passed = new Set();
  const relay = net.createServer((socket) => {
    socket.on("error", () => {});
    if (held.length === 0) {
      held.push(socket);
      return;
    }
    const onward = net.connect(target.port, target.hostname);
    onward.on("error", () => socket.destroy());
    passed.add(socket);
    socket.on("close", () => {
      onward.destroy();
      passed.delete(socket);
    });
    socket.pipe(onward).pipe(socket);
  });
  await new Promise((resolve) => relay.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${relay.address().port}`,
    holds: () => held.length > 0,
    stop: () => {
      for (const socket of [...held, ...passed]) socket.destroy();
      return new Promise((resolve) => relay.close(resolve));
    },
  };
}

describe("the sign-in check at start", () => {
  let app;
  let relay;
  before(async () => {
    app = await launchApp({ service: true });
    relay = await startHoldingRelay(new URL(app.service.url));
  });
  after(async () => {
    await app?.close();
    await relay?.stop();
  });

  const signedIn = async (what) => {
    await findVisible(app.driver, By.css(".scene-composer"), 30000).catch((error) => {
      throw new Error(`${what}: ${error.message}`);
    });
  };

  it("keeps the user signed in when the page leaves while the check waits for the service", async () => {
    const token = await signInWindow(app, relay.url);
    // The start page checks the token and waits: its request is held.
    await app.driver.get(APP_INDEX);
    await waitUntil(relay.holds, 20000, "the check's request at the service");
    // Another address while it waits: the engine ends that request.
    await openAppPage(app.driver, SCENE_PAGE);
    await signedIn("the page after the cut-short check");
    await openAppPage(app.driver, SCENE_PAGE);
    await signedIn("the page after that");
    assert.equal(await app.run(`return localStorage.getItem("quenro.token") === arguments[0]`, token), true, "the stored token changed");
  });
});
