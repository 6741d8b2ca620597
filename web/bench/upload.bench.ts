// The scene upload's SHA-256 against sha256sum on the same file, and the
// page's memory while a drop of many large files goes out.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { SEED_EMAIL, SEED_PASSWORD, StandInService } from "../e2e/harness";
import { SMOKE, report, size, startBench, type BenchStage } from "./measure";

const MiB = 1024 * 1024;
let bench: BenchStage;
let service: StandInService;
let folder: string;
beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "quenro-upload-bench-"));
  [bench, service] = await Promise.all([startBench(), StandInService.start()]);
});
afterAll(async () => {
  await Promise.allSettled([bench?.stop(), service?.stop()]);
  rmSync(folder, { recursive: true, force: true });
});

// Each file its own bytes, so the service never answers "already held".
function makeFile(name: string, bytes: number, seed: number): string {
  const path = join(folder, name);
  const content = Buffer.alloc(bytes, seed % 251);
  content.writeUInt32LE(seed, 0);
  writeFileSync(path, content);
  return path;
}

function median(values: number[]): number {
  return [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
}

async function open(): Promise<Page> {
  const page = await bench.open("upload");
  await page.waitForFunction(() => window.uploadBench !== undefined);
  return page;
}

it("hashes for the presign at least half as fast as sha256sum", async () => {
  const bytes = size(64 * MiB, 4 * MiB);
  const path = makeFile("digest.bin", bytes, 1);
  readFileSync(path); // both read from the page cache
  const page = await open();
  await page.locator("#files").setInputFiles(path);
  const runs = size(5, 2);
  const ours: number[] = [];
  const peer: number[] = [];
  let hex = "";
  for (let i = 0; i < runs; i++) {
    const result = await page.evaluate(() => window.uploadBench.hashChosen());
    ours.push(result.ms);
    hex = result.hex;
    const started = process.hrtime.bigint();
    const out = spawnSync("sha256sum", [path], { encoding: "utf8" });
    peer.push(Number(process.hrtime.bigint() - started) / 1e6);
    expect(out.stdout.split(" ")[0]).toBe(hex);
  }
  const ratio = median(peer) / median(ours);
  report("upload digest", `${bytes / MiB} MiB: page ${median(ours).toFixed(1)} ms, sha256sum ${median(peer).toFixed(1)} ms, speed ratio ${ratio.toFixed(2)} (floor 0.5)`);
  if (!SMOKE) expect(ratio).toBeGreaterThanOrEqual(0.5);
  await page.close();
});

// The renderer processes of our browser: the descendants of this process
// whose command line names the renderer type.
function rendererRssMiB(): number {
  const parents = new Map<number, number>();
  const renderers: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
      if (readFileSync(`/proc/${entry}/cmdline`, "utf8").includes("--type=renderer")) renderers.push(Number(entry));
    } catch {
      // Gone while we looked.
    }
  }
  const ours = (pid: number): boolean => {
    for (let at = pid, hops = 0; at > 1 && hops < 10; at = parents.get(at) ?? 0, hops++) if (at === process.pid) return true;
    return false;
  };
  let most = 0;
  for (const pid of renderers.filter(ours)) {
    try {
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1];
      most = Math.max(most, Number(rss ?? 0) / 1024);
    } catch {
      // Gone while we looked.
    }
  }
  return most;
}

it("keeps the page's memory bounded through a drop of many large files", async () => {
  const count = size(50, 5);
  const bytes = size(20 * MiB, 1 * MiB);
  const paths = Array.from({ length: count }, (_, i) => makeFile(`drop-${i}.bin`, bytes, i + 2));
  const login = await fetch(`${service.url}/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: SEED_EMAIL, password: SEED_PASSWORD }),
  });
  const { token } = (await login.json()) as { token: string };
  const page = await open();
  await page.evaluate((access) => window.uploadBench.connect(access), { server: service.url, token, sceneId: "scn_launch" });
  await page.locator("#files").setInputFiles(paths);
  const before = rendererRssMiB();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  let peakRss = before;
  let peakHeap = 0;
  const started = Date.now();
  await page.evaluate(() => window.uploadBench.dropChosen());
  for (;;) {
    peakRss = Math.max(peakRss, rendererRssMiB());
    const { metrics } = await cdp.send("Performance.getMetrics");
    peakHeap = Math.max(peakHeap, (metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0) / MiB);
    if ((await page.evaluate(() => window.uploadBench.added())) + Number(await page.locator(".quenro-drop-host").getAttribute("data-failed")) >= count) break;
    if (Date.now() - started > 300_000) throw new Error("the drop did not finish in time");
    await new Promise((r) => setTimeout(r, 100));
  }
  const seconds = (Date.now() - started) / 1000;
  expect(await page.evaluate(() => window.uploadBench.added())).toBe(count);
  report(
    "upload drop",
    `${count} files × ${bytes / MiB} MiB in ${seconds.toFixed(1)} s: renderer peak ${peakRss.toFixed(0)} MiB (before ${before.toFixed(0)} MiB, limit 300), JS heap peak ${peakHeap.toFixed(0)} MiB`,
  );
  if (!SMOKE) expect(peakRss).toBeLessThan(300);
  await page.close();
});
