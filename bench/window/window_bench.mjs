// The program's window against a bare WebKitGTK window (bare_window.c, built
// beside the benchmarks), both started by WebKitWebDriver on one private X
// server, round after round in the same run:
//   - start: from the session's request to the page's first contentful paint;
//   - memory: the proportional set size of the program and every process it
//     started (the engine's web and network processes), once the calls ran;
//   - round trip: CALLS script calls in a row, each awaited before the next,
//     `host_info` through the command interface against the bare window's
//     echo handler, and the same with a command that runs no outside program.
// Each figure is the best of the rounds. `--smoke`: one small round.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { quenroBinary, repoRoot } from "../../tests/e2e/lib/harness.js";
import { freePort, startProcess, stopProcess, waitUntil } from "../../tests/e2e/lib/processes.js";
import { startXvfb } from "../../tests/e2e/lib/xvfb.js";

const requireE2e = (await import("node:module")).createRequire(path.join(repoRoot, "tests/e2e/package.json"));
const webdriver = requireE2e("selenium-webdriver");
const http = requireE2e("selenium-webdriver/http");

const smoke = process.argv.includes("--smoke");
const CALLS = smoke ? 200 : 2000;
const ROUNDS = smoke ? 1 : 5;
const bareBinary = path.join(repoRoot, "build/linux/bench/peers/bare_window");

// Each call awaited before the next; the answer must come back each time.
const ourCalls = (name, expect) => `
  const shell = window.__QUENRO_SHELL__;
  for (let i = 0; i < calls; i++) {
    const answer = await shell.invoke(${JSON.stringify(name)}, {});
    if (!(${expect})) throw new Error("${name} answered " + JSON.stringify(answer));
  }`;
// host_info gathers its values afresh at every call and so runs "uname -sr"
// (and "uname -n" when neither COMPUTERNAME nor HOSTNAME is set), which the
// bare window's echo does not; the program's version, which the shell answers
// itself, costs the command interface alone.
const hostInfoCalls = ourCalls("host_info", `answer.platform === "linux"`);
const interfaceCalls = ourCalls("plugin:app|version", `typeof answer === "string"`);
const bareCalls = `
  const echo = window.webkit.messageHandlers.echo;
  for (let i = 0; i < calls; i++) {
    const answer = await echo.postMessage({ name: "host_info", args: {} });
    if (answer.name !== "host_info") throw new Error("the echo answered " + JSON.stringify(answer));
  }`;

function timedCalls(body) {
  return `const [calls, done] = arguments;
    (async () => {
      const start = performance.now();
      ${body}
      return performance.now() - start;
    })().then(done, (error) => done(String(error && error.message || error)));`;
}

// The processes under `pid`, itself included, that have not ended.
function processTree(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const [state, parent] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (state === "Z") continue;
      if (!children.has(Number(parent))) children.set(Number(parent), []);
      children.get(Number(parent)).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [];
  for (const queue = [pid]; queue.length; ) {
    const next = queue.shift();
    tree.push(next);
    queue.push(...(children.get(next) ?? []));
  }
  return tree;
}

function pssBytes(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const match = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+) kB/m);
      if (match) total += Number(match[1]) * 1024;
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

function within(promise, ms, what, Failure = Error) {
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new Failure(`${what}: nothing within ${ms} ms`)), ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Now and then (one start in ten or so of the bare window) WebKitWebDriver
// starts the session but never asks the window for its view; such a start is
// no figure, and the window starts again.
async function measure(display, binary, calls) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await measureOnce(display, binary, calls);
    } catch (error) {
      if (!(error instanceof SessionNeverCame) || attempt === 3) throw error;
      console.log(`(${path.basename(binary)}: ${error.message}; starting it again)`);
    }
  }
}

class SessionNeverCame extends Error {}

// One window under its own driver: the figures, then everything torn down.
async function measureOnce(display, binary, calls) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "quenro-bench-home-"));
  const port = await freePort();
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: path.join(home, ".local/share"),
    XDG_CONFIG_HOME: path.join(home, ".config"),
    XDG_CACHE_HOME: path.join(home, ".cache"),
    QUENRO_CONTROL_PORT: "0",
    // Without the accessibility bus: with it, one start of the bare window in
    // three left the driver's session waiting for ever. The same for both.
    GTK_A11Y: "none",
  };
  const driverProcess = startProcess("/usr/bin/WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env });
  let driver;
  try {
    const driverUrl = `http://127.0.0.1:${port}`;
    await waitUntil(async () => (await fetch(`${driverUrl}/status`)).ok, 15000, "WebKitWebDriver");
    const capabilities = new webdriver.Capabilities({ "webkitgtk:browserOptions": { binary, args: ["--automation"] } });
    const requested = Date.now();
    driver = await webdriver.WebDriver.createSession(new http.Executor(new http.HttpClient(driverUrl)), capabilities);
    await within(driver.getSession(), 20000, "the driver's session", SessionNeverCame);
    await driver.manage().setTimeouts({ script: 300000 });
    let painted;
    await waitUntil(
      async () => {
        painted = await driver.executeScript(
          `const paint = performance.getEntriesByName("first-contentful-paint")[0];
           return paint ? performance.timeOrigin + paint.startTime : null;`,
        );
        return painted != null;
      },
      60000,
      `the first paint of ${path.basename(binary)}`,
    );
    const timed = async (body) => {
      const elapsed = await driver.executeAsyncScript(timedCalls(body), calls);
      if (typeof elapsed !== "number") throw new Error(`${path.basename(binary)}: the calls failed: ${elapsed}`);
      return elapsed / 1e3;
    };
    const roundTrip = await timed(binary === bareBinary ? bareCalls : hostInfoCalls);
    const interfaceTrip = binary === bareBinary ? roundTrip : await timed(interfaceCalls);
    const [program] = processTree(driverProcess.pid).filter((pid) => {
      try {
        return fs.realpathSync(`/proc/${pid}/exe`) === fs.realpathSync(binary);
      } catch {
        return false;
      }
    });
    if (!program) throw new Error(`${path.basename(binary)}: its process is not under the driver`);
    return { start: (painted - requested) / 1e3, memory: pssBytes(processTree(program)), roundTrip, interfaceTrip };
  } finally {
    if (driver) await within(driver.quit(), 10000, "quit").catch(() => {});
    await stopProcess(driverProcess);
    fs.rmSync(home, { recursive: true, force: true });
  }
}

for (const binary of [quenroBinary, bareBinary]) {
  if (!fs.existsSync(binary)) throw new Error(`${binary} is missing: build the linux build's benchmarks first`);
}
const xvfb = await startXvfb();
try {
  const best = { ours: null, bare: null };
  for (let round = 0; round < ROUNDS; round++) {
    // Alternating which goes first, so neither always starts on a warmer machine.
    const order = round % 2 === 0 ? ["bare", "ours"] : ["ours", "bare"];
    for (const which of order) {
      const figures = await measure(xvfb.display, which === "ours" ? quenroBinary : bareBinary, CALLS);
      const kept = best[which];
      best[which] = kept
        ? Object.fromEntries(Object.keys(figures).map((key) => [key, Math.min(kept[key], figures[key])]))
        : figures;
    }
  }
  const line = (what, ours, bare, unit, goal) => {
    const ratio = ours / bare;
    const verdict = goal == null ? "" : ` (goal <= ${goal.toFixed(1)}${ratio <= goal ? "" : ", MISSED"})`;
    console.log(`${what.padEnd(34)} ${ours.toFixed(2).padStart(9)} ${unit}   ${"bare WebKitGTK window".padEnd(24)} ${bare.toFixed(2).padStart(9)} ${unit}   ratio ${ratio.toFixed(2)}${verdict}`);
  };
  const mib = (bytes) => bytes / 1048576;
  console.log(`window: best of ${ROUNDS} round${ROUNDS > 1 ? "s" : ""}, ${CALLS} calls in a row`);
  line("start to first contentful paint", best.ours.start * 1e3, best.bare.start * 1e3, "ms ");
  line("memory (PSS, with web processes)", mib(best.ours.memory), mib(best.bare.memory), "MiB");
  line(`round trip of ${CALLS} host_info calls`, best.ours.roundTrip * 1e3, best.bare.roundTrip * 1e3, "ms ", 1.0);
  line(`the same, the interface alone`, best.ours.interfaceTrip * 1e3, best.bare.roundTrip * 1e3, "ms ", 1.0);
} finally {
  await xvfb.stop();
}
