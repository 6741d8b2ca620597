// A private X server on a display number of its own, so parallel runs never
// collide, also when they run in network namespaces of their own.
//
// Xvfb's own choice (-displayfd) looks only for a free listening socket and
// then takes no lock file. The abstract sockets it looks at differ between
// namespaces, so servers in two namespaces took the same number, and the
// second one's socket file in /tmp replaced the first one's, which the
// engine's sandboxed page process connects through. What every namespace
// sees is /tmp: a number whose lock file or socket file is there is taken,
// and of two servers started on one number only the one that wrote its pid
// into the lock file serves it.
import fs from "node:fs";
import net from "node:net";

import { startProcess, stopProcess, waitUntil } from "./processes.js";

// Clear of the numbers a desktop session uses.
const FIRST_DISPLAY = 20;
const DISPLAYS_TRIED = 500;
const socketFile = (number) => `/tmp/.X11-unix/X${number}`;
const lockFile = (number) => `/tmp/.X${number}-lock`;

export async function startXvfb() {
  for (let number = FIRST_DISPLAY; number < FIRST_DISPLAY + DISPLAYS_TRIED; number++) {
    if (fs.existsSync(lockFile(number)) || fs.existsSync(socketFile(number))) continue;
    const server = await tryDisplay(number);
    if (server) return server;
  }
  throw new Error(`Xvfb found no free display from :${FIRST_DISPLAY} to :${FIRST_DISPLAY + DISPLAYS_TRIED - 1}`);
}

// Answers the server on `number` once it takes clients, or null when another
// server holds the number.
async function tryDisplay(number) {
  const child = startProcess("Xvfb", [`:${number}`, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"]);
  let ended = false;
  child.exited.then(() => {
    ended = true;
  });
  try {
    await waitUntil(async () => ended || ((await holdsLock(number, child.pid)) && (await accepts(socketFile(number)))), 15000, `Xvfb on :${number}`);
  } catch (error) {
    await stopProcess(child);
    throw new Error(`${error.message}; output:\n${child.output}`);
  }
  if (!ended) return { display: `:${number}`, stop: () => stopProcess(child) };
  if (/already active|Cannot establish any listening sockets/.test(child.output)) return null;
  throw new Error(`Xvfb ended on :${number}; output:\n${child.output}`);
}

async function holdsLock(number, pid) {
  try {
    return Number.parseInt(await fs.promises.readFile(lockFile(number), "utf8"), 10) === pid;
  } catch {
    return false;
  }
}

function accepts(path) {
  return new Promise((resolve) => {
    const socket = net.connect(path);
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}
