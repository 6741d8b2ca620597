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
