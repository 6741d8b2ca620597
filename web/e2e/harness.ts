// What every browser test needs: the stand-in service on a free port, the
// built front end served from loopback the way the shell serves it, and a
// Chromium from the system. Everything is torn down on every path.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";

const webRoot = resolve(import.meta.dirname, "..");
const serviceDir = resolve(webRoot, "..", "service");

export const SEED_EMAIL = "ada@example.com";
export const SEED_PASSWORD = "difference-engine";

const START_TIMEOUT_MS = 20_000;

export class StandInService {
  private constructor(
    private child: ChildProcess,
    readonly url: string,
  ) {}

  static async start(): Promise<StandInService> {
    // Its own process group, so stopping it also ends npm's children.
    const child = spawn("npm", ["--prefix", serviceDir, "start", "--silent", "--", "--port", "0", "--test"], {
      detached: true,
      stdio: ["ignore", "pipe", "pipe"],
    });
    // Should the runner itself be stopped, the service goes with it.
    const onRunnerExit = () => killGroup(child.pid, "SIGTERM");
    process.once("exit", onRunnerExit);
    child.once("exit", () => process.removeListener("exit", onRunnerExit));
    let stderr = "";
    child.stderr!.on("data", (chunk) => (stderr += chunk));
    try {
      const url = await new Promise<string>((resolveUrl, reject) => {
        let stdout = "";
        const timer = setTimeout(() => reject(new Error("stand-in service did not start in time")), START_TIMEOUT_MS);
        child.stdout!.on("data", (chunk) => {
          stdout += chunk;
          const match = /stand-in service listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(stdout);
          if (match) {
            clearTimeout(timer);
            resolveUrl(match[1]);
          }
        });
        child.once("exit", (code) => {
          clearTimeout(timer);
          reject(new Error(`stand-in service exited with ${code}: ${stderr.trim()}`));
        });
      });
      return new StandInService(child, url);
    } catch (error) {
      killGroup(child.pid, "SIGTERM");
      throw error;
    }
  }

  async control(method: string, path: string, body?: unknown): Promise<unknown> {
    const response = await fetch(this.url + path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
    return response.json();
  }

  reset(): Promise<unknown> {
    return this.control("POST", "/__test/reset");
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null) return;
    const exited = new Promise((r) => this.child.once("exit", r));
    killGroup(this.child.pid, "SIGTERM");
    if (!(await settlesWithin(exited, 5_000))) killGroup(this.child.pid, "SIGKILL");
  }
}

function killGroup(leader: number | undefined, signal: NodeJS.Signals): void {
  if (leader === undefined) return;
  try {
    process.kill(-leader, signal);
  } catch {
    // Already gone.
  }
}

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".json": "application/json",
};

// Serves web/dist with the shell's fallbacks: the path, then ".html", then
// "/index.html" below it, then the page itself.
export class AppServer {
  private constructor(
    private server: Server,
    readonly url: string,
  ) {}

  static async start(folder = "dist", headers: Record<string, string> = {}): Promise<AppServer> {
    const distDir = join(webRoot, folder);
    if (!existsSync(distDir)) throw new Error(`no build in web/${folder}: build the front end first`);
    const server = createServer((req, res) => {
      const path = decodeURIComponent(new URL(req.url!, "http://x").pathname);
      const file = [path, `${path}.html`, `${path.replace(/\/$/, "")}/index.html`, "/index.html"]
        .map((candidate) => normalize(join(distDir, candidate)))
        .find((candidate) => candidate.startsWith(distDir) && existsSync(candidate) && statSync(candidate).isFile());
      if (!file) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { ...headers, "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
      res.end(readFileSync(file));
    });
    await new Promise<void>((r) => server.listen(0, "127.0.0.1", r));
    return new AppServer(server, `http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  }

  async stop(): Promise<void> {
    const closed = new Promise((r) => this.server.close(r));
    this.server.closeAllConnections();
    await settlesWithin(closed, 5_000);
  }
}

// The process of each browser this process launched, so that one that does
// not close can be ended.
const browserProcesses = new WeakMap<Browser, number>();

export async function launchBrowser(extraArgs: string[] = []): Promise<Browser> {
  const before = new Set(ownBrowserProcesses());
  // Playwright gives the browser a fresh profile folder of its own and
  // removes it on close.
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    timeout: START_TIMEOUT_MS,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...extraArgs,
    ],
  });
  const started = ownBrowserProcesses().find((pid) => !before.has(pid));
  if (started !== undefined) browserProcesses.set(browser, started);
  return browser;
}

// Chromium started by Playwright from this process: a child of ours, which
// Playwright talks to over a pipe.
function ownBrowserProcesses(): number[] {
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === process.pid && readFileSync(`/proc/${entry}/cmdline`, "utf8").includes("--remote-debugging-pipe")) found.push(Number(entry));
    } catch {
      // Gone meanwhile.
    }
  }
  return found;
}

// A graceful close waits for Chromium to write out its profile, which on a
// machine busy writing build output was seen to outlast the whole minute a
// test file's teardown has. A browser that has not closed in this time is
// ended with its process group (Playwright starts it in a group of its own).
const BROWSER_CLOSE_MS = 15_000;

export async function closeBrowser(browser: Browser): Promise<void> {
  const closed = browser.close().catch(() => undefined);
  if (await settlesWithin(closed, BROWSER_CLOSE_MS)) return;
  const pid = browserProcesses.get(browser);
  process.stderr.write(`browser harness: the browser had not closed after ${BROWSER_CLOSE_MS / 1000} s; ending its processes\n`);
  killGroup(pid, "SIGKILL");
  // Playwright still removes the profile folder once it sees the end.
  await settlesWithin(closed, 5_000);
}

async function settlesWithin(promise: Promise<unknown>, ms: number): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<false>((r) => (timer = setTimeout(() => r(false), ms)));
  const settled = await Promise.race([promise.then(() => true), late]);
  clearTimeout(timer);
  return settled;
}

export interface Stage {
  service: StandInService;
  app: AppServer;
  browser: Browser;
}

export async function startStage(browserArgs: string[] = []): Promise<Stage> {
  const parts: { stop(): Promise<unknown> }[] = [];
  try {
    const service = await StandInService.start();
    parts.push(service);
    const app = await AppServer.start();
    parts.push(app);
    const browser = await launchBrowser(browserArgs);
    return { service, app, browser };
  } catch (error) {
    await Promise.allSettled(parts.map((p) => p.stop()));
    throw error;
  }
}

export async function stopStage(stage: Stage | undefined): Promise<void> {
  if (!stage) return;
  await Promise.allSettled([closeBrowser(stage.browser), stage.app.stop(), stage.service.stop()]);
}

// A fresh browser profile state per test, pointed at the stand-in service
// unless the test changes the address itself.
export async function freshPage(stage: Stage): Promise<{ context: BrowserContext; page: Page }> {
  const context = await stage.browser.newContext({ viewport: { width: 1100, height: 760 } });
  await context.addInitScript((serviceUrl) => {
    if (localStorage.getItem("quenro.server") === null) localStorage.setItem("quenro.server", serviceUrl);
  }, stage.service.url);
  const page = await context.newPage();
  page.setDefaultTimeout(10_000);
  return { context, page };
}

export function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

// A seeded user's token, signed in through the service.
export async function signInToken(stage: Stage, email = SEED_EMAIL): Promise<string> {
  const answer = await fetch(`${stage.service.url}/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: SEED_PASSWORD }),
  });
  return ((await answer.json()) as { token: string }).token;
}

// Signs a seeded user in and hands the page the token, for tests about what
// comes after the sign-in page.
export async function signedInPage(stage: Stage, email = SEED_EMAIL): Promise<{ context: BrowserContext; page: Page }> {
  const token = await signInToken(stage, email);
  const opened = await freshPage(stage);
  await opened.context.addInitScript((token) => {
    if (sessionStorage.getItem("test.tokenPlanted") === null) {
      sessionStorage.setItem("test.tokenPlanted", "1");
      localStorage.setItem("quenro.token", token);
    }
  }, token);
  return opened;
}

export interface BrowserTest {
  readonly stage: Stage;
  readonly page: Page;
}

// One stage for the whole test file and, per test, a reset service and a
// page that `open` prepares (signed out or signed in).
export function useBrowserTest(open: (stage: Stage) => Promise<{ context: BrowserContext; page: Page }>, browserArgs: string[] = []): BrowserTest {
  let stage: Stage | undefined;
  let opened: { context: BrowserContext; page: Page } | undefined;
  beforeAll(async () => {
    stage = await startStage(browserArgs);
  }, 60_000);
  afterAll(() => stopStage(stage));
  beforeEach(async () => {
    await stage!.service.reset();
    opened = await open(stage!);
  });
  afterEach(async () => {
    await opened?.context.close();
    opened = undefined;
  });
  return {
    get stage() {
      return stage!;
    },
    get page() {
      return opened!.page;
    },
  };
}
