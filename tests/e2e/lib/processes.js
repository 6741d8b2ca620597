// Child processes the tests start: each runs in its own process group so
// teardown ends it together with whatever it started, on every path.
import { spawn } from "node:child_process";
import net from "node:net";
import os from "node:os";

const running = new Set();

// A last line of defence: a test that crashes, or whose run is stopped (the
// runner's time limit, a failure elsewhere), still leaves no process behind.
process.on("exit", () => {
  for (const child of running) killGroup(child, "SIGKILL");
});
for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
  process.once(signal, () => process.exit(128 + os.constants.signals[signal]));
}

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}

export function startProcess(command, args, options = {}) {
  const child = spawn(command, args, { detached: true, stdio: options.stdio ?? ["ignore", "pipe", "pipe"], env: options.env ?? process.env });
  running.add(child);
  child.output = "";
  for (const stream of [child.stdout, child.stderr]) {
    stream?.setEncoding("utf8");
    stream?.on("data", (text) => {
      // Kept for failure messages, bounded so a chatty child cannot grow it.
      child.output = (child.output + text).slice(-20000);
    });
  }
  child.exited = new Promise((resolve) => child.once("exit", (code, signal) => {
    running.delete(child);
    resolve({ code, signal });
  }));
  return child;
}

// SIGTERM to the group, then SIGKILL if it lingers.
export async function stopProcess(child, graceMs = 3000) {
  if (!child || !running.has(child)) return;
  killGroup(child, "SIGTERM");
  const timer = setTimeout(() => killGroup(child, "SIGKILL"), graceMs);
  await child.exited;
  clearTimeout(timer);
}

// Resolves with the first line of the child's output that matches, or fails
// when the child ends or the time runs out.
export function waitForLine(child, pattern, timeoutMs, what) {
  return new Promise((resolve, reject) => {
    let buffer = "";
    const cleanup = () => {
      clearTimeout(timer);
      child.stdout?.off("data", onData);
      child.stderr?.off("data", onData);
    };
    const onData = (text) => {
      buffer += text;
      const match = buffer.match(pattern);
      if (match) {
        cleanup();
        resolve(match);
      }
    };
    const timer = setTimeout(() => {
      cleanup();
      reject(new Error(`${what}: no line matching ${pattern} within ${timeoutMs} ms; output:\n${child.output}`));
    }, timeoutMs);
    child.stdout?.on("data", onData);
    child.stderr?.on("data", onData);
    child.exited.then(({ code, signal }) => {
      cleanup();
      reject(new Error(`${what} ended (code ${code}, signal ${signal}) before printing ${pattern}; output:\n${child.output}`));
    });
  });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A check that never answers (a driver that stopped answering) ends the
// wait at its deadline too, rather than holding the test until the runner's
// limit without a word.
export async function waitUntil(check, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    let timer;
    const late = new Promise((resolve) => {
      timer = setTimeout(() => resolve("late"), Math.max(deadline - Date.now(), 0));
    });
    try {
      const answer = await Promise.race([Promise.resolve().then(check), late]);
      if (answer === "late") {
        lastError = new Error("the last check did not answer");
        break;
      }
      if (answer) return;
    } catch (error) {
      lastError = error;
    } finally {
      clearTimeout(timer);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${what} not ready within ${timeoutMs} ms${lastError ? `: ${lastError.message}` : ""}`);
}
