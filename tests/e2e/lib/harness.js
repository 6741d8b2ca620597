// Starts the real program for a test: a private X server, WebKitWebDriver on
// a free port, a WebDriver session whose browser is build/linux/quenro, and,
// when asked, the stand-in service. `close()` tears all of it down; call it
// from an `after` hook so it runs on every path.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import webdriver from "selenium-webdriver";
import http from "selenium-webdriver/http/index.js";

import { freePort, startProcess, stopProcess, waitForLine, waitUntil } from "./processes.js";
import { startXvfb } from "./xvfb.js";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "../../..");
export const quenroBinary = process.env.QUENRO_BINARY ?? path.join(repoRoot, "build/linux/quenro");
const driverBinary = "/usr/bin/WebKitWebDriver";

export const APP_INDEX = "quenro://app/index.html";

// Starts the stand-in service on a free port with its test surface.
// `state()` says, for a failure message, whether it still runs and what it
// printed last.
export async function startService() {
  const child = startProcess("npm", ["--prefix", path.join(repoRoot, "service"), "start", "--", "--port", "0", "--test", "--log-requests"]);
  const match = await waitForLine(child, /listening on (http:\/\/127\.0\.0\.1:\d+)/, 60000, "stand-in service");
  const state = () =>
    `the stand-in service ${child.exitCode !== null || child.signalCode !== null ? `ended (code ${child.exitCode}, signal ${child.signalCode})` : "still runs"}; its last lines:\n${child.output.split("\n").slice(-16).join("\n")}`;
  return { url: match[1], stop: () => stopProcess(child), state };
}

async function startSessionBus() {
  const child = startProcess("dbus-daemon", ["--session", "--nofork", "--nosyslog", "--print-address=1"]);
  try {
    const [address] = await waitForLine(child, /^unix:\S+/m, 15000, "the session bus");
    return { address, stop: () => stopProcess(child) };
  } catch (error) {
    await stopProcess(child);
    throw error;
  }
}

// options:
//   service: true    also start the stand-in service (app.service.url)
//   env: {...}       extra environment for the program
// The program gets a fresh temporary HOME and XDG_DATA_HOME (app.home).
export async function launchApp(options = {}) {
  const app = { cleanups: [] };
  app.close = async () => {
    for (const cleanup of app.cleanups.reverse()) {
      try {
        await cleanup();
      } catch {
        // keep tearing down the rest
      }
    }
    app.cleanups = [];
  };
  try {
    if (!fs.existsSync(quenroBinary)) throw new Error(`${quenroBinary} is missing: build the linux build first`);
    app.home = fs.mkdtempSync(path.join(os.tmpdir(), "quenro-e2e-home-"));
    app.cleanups.push(() => fs.rmSync(app.home, { recursive: true, force: true }));

    const xvfb = await startXvfb();
    app.cleanups.push(xvfb.stop);
    app.display = xvfb.display;

    // A session bus of its own: without one, GLib starts one through the X
    // display for the program (dbus-launch --autolaunch) while it starts up,
    // and that bus and its accessibility bus outlive the test.
    const bus = await startSessionBus();
    app.cleanups.push(bus.stop);

    if (options.service) {
      app.service = await startService();
      app.cleanups.push(app.service.stop);
    }

    const port = await freePort();
    // The driver starts the program with its own environment, so everything
    // the program should see goes to the driver.
    const env = {
      ...process.env,
      DISPLAY: xvfb.display,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      HOME: app.home,
      XDG_DATA_HOME: path.join(app.home, ".local/share"),
      XDG_CONFIG_HOME: path.join(app.home, ".config"),
      XDG_CACHE_HOME: path.join(app.home, ".cache"),
      // The control API on a port of the system's choosing, so a run never
      // collides with a program already on the default port.
      QUENRO_CONTROL_PORT: "0",
      ...(options.env ?? {}),
    };
    const driverProcess = startProcess(driverBinary, [`--port=${port}`, "--host=127.0.0.1"], { env });
    app.cleanups.push(() => stopProcess(driverProcess));
    // The driver starts the program, which writes to the driver's standard error.
    app.output = () => driverProcess.output;
    // What the program prints reaches this process a moment after the window
    // shows its effect, so a line is waited for, never read at once.
    app.printed = (pattern, what) =>
      waitUntil(() => pattern.test(driverProcess.output), 20000, what).catch((error) => {
        throw new Error(`${error.message}; the program said:\n${driverProcess.output.slice(-4000)}`);
      });
    const driverUrl = `http://127.0.0.1:${port}`;
    app.driverUrl = driverUrl;
    await waitUntil(async () => (await fetch(`${driverUrl}/status`)).ok, 15000, "WebKitWebDriver");

    const capabilities = new webdriver.Capabilities({
      "webkitgtk:browserOptions": { binary: quenroBinary, args: ["--automation"] },
    });
    const executor = new http.Executor(new http.HttpClient(driverUrl));
    // Every command is bounded (the page's own scripts get 30 s, below): a
    // driver that stops answering fails the test with what it said, instead of
    // holding the file until the runner's limit without a word.
    // A new session waits for the program to start, which takes long on a
    // crowded machine.
    const execute = executor.execute.bind(executor);
    executor.execute = (command) => {
      const seconds = command.getName() === "newSession" ? 120 : 60;
      return within(execute(command), seconds * 1000, () =>
        `WebDriver's ${command.getName()} had no answer within ${seconds} s; the driver and the program said:\n${driverProcess.output.slice(-4000)}`);
    };
    app.driver = await webdriver.WebDriver.createSession(executor, capabilities);
    if (app.service) serviceOfDriver.set(app.driver, app.service);
    app.cleanups.push(() => withTimeout(app.driver.quit(), 10000));
    await app.driver.manage().setTimeouts({ script: 30000, pageLoad: 30000 });
    await waitForAppPage(app.driver);

    app.invoke = (name, args) => invoke(app.driver, name, args);
    app.run = (script, ...args) => app.driver.executeScript(script, ...args);
    return app;
  } catch (error) {
    await app.close();
    throw error;
  }
}

// For failure messages that have only the driver: the service its window uses.
const serviceOfDriver = new WeakMap();
export function serviceSeenBy(driver) {
  return serviceOfDriver.get(driver)?.state() ?? null;
}

// Waits until the window shows an app page whose document has loaded.
export async function waitForAppPage(driver, url = APP_INDEX) {
  await waitUntil(
    async () =>
      (await driver.getCurrentUrl()).startsWith("quenro://app/") &&
      (await driver.executeScript("return document.readyState")) === "complete",
    30000,
    `the app page ${url}`,
  );
}

// Goes to an app page and waits until it has loaded.
export async function openAppPage(driver, url = APP_INDEX) {
  await driver.get(url);
  await waitForAppPage(driver, url);
}

// Calls the page's command interface: {ok: true, value} or {ok: false, value}.
export function invoke(driver, name, args) {
  return driver.executeAsyncScript(
    `const [name, args, done] = arguments;
     const shell = window.__QUENRO_SHELL__;
     if (!shell) { done({ ok: false, value: "no command interface on this page" }); return; }
     shell.invoke(name, args).then((value) => done({ ok: true, value }), (value) => done({ ok: false, value }));`,
    name,
    args,
  );
}

function withTimeout(promise, ms) {
  return Promise.race([promise, new Promise((resolve) => setTimeout(resolve, ms))]);
}

// The promise's value, or a failure saying `what()` once `ms` have passed.
function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(what())), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Signs the seeded user in at the stand-in service and hands the window the
// service's address (or `server`, which leads there) and the token, as a
// sign-in would leave them. Answers the token.
export async function signInWindow(app, server = app.service.url) {
  const answer = await fetch(`${app.service.url}/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "ada@example.com", password: "difference-engine" }),
  });
  const { token } = await answer.json();
  await app.run(`localStorage.setItem("quenro.server", arguments[0]); localStorage.setItem("quenro.token", arguments[1]);`, server, token);
  return token;
}
