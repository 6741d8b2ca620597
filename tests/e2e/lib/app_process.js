// The program's own process, found by the private HOME the harness gave it
// (the driver starts it, so the tests hold no handle to it).
import fs from "node:fs";

import { quenroBinary } from "./harness.js";

export function appProcessIds(home) {
  const binary = fs.realpathSync(quenroBinary);
  const wanted = Buffer.from(`\0HOME=${home}\0`);
  const found = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const exe = fs.readlinkSync(`/proc/${entry}/exe`);
      if (exe !== binary && exe !== `${binary} (deleted)`) continue;
      const environment = Buffer.concat([Buffer.from([0]), fs.readFileSync(`/proc/${entry}/environ`)]);
      if (environment.includes(wanted)) found.push(Number(entry));
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

// A process's name, state and parent from /proc, or null once it is gone.
export function processStat(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
    const close = stat.lastIndexOf(")");
    const [state, parent] = stat.slice(close + 2).split(" ");
    return { name: stat.slice(stat.indexOf("(") + 1, close), state, parent: Number(parent) };
  } catch {
    return null;
  }
}

// The page processes the program started: the engine's web processes among
// its descendants.
export function pageProcessIds(pid) {
  const parents = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = processStat(entry);
    // A process that has died but is not yet reaped is no page process.
    if (stat && stat.state !== "Z") parents.set(Number(entry), stat);
  }
  const descends = (candidate) => {
    for (let at = parents.get(candidate)?.parent; at > 1; at = parents.get(at)?.parent) if (at === pid) return true;
    return false;
  };
  return [...parents].filter(([candidate, { name }]) => name.startsWith("WebKitWebProces") && descends(candidate)).map(([candidate]) => candidate);
}
