// WidgetMarkdown on a large document against marked on the same text, and
// how its cost grows when the document doubles; the bracket document also in
// JavaScriptCore, the real window's engine, whose regular expressions have no
// linear fallback to hide a rule that backtracks.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { SMOKE, report, size, startBench, type BenchStage } from "./measure";

let stage: BenchStage;
let page: Page;
beforeAll(async () => {
  stage = await startBench();
  page = await stage.open("markdown");
  await page.waitForFunction(() => window.markdownBench !== undefined);
});
afterAll(() => stage?.stop());

const RUNS = size(7, 2);

async function median(which: "ours" | "peer"): Promise<number> {
  const times: number[] = [];
  await page.evaluate((w) => window.markdownBench[w](), which); // warm-up
  for (let i = 0; i < RUNS; i++) times.push(await page.evaluate((w) => window.markdownBench[w](), which));
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)]!;
}

it("renders a large document with many code blocks", async () => {
  const megabyte = size(1_000_000, 50_000);
  const blocks = size(500, 25);
  await page.evaluate(([b, n]) => window.markdownBench.makeDocument(b, n), [megabyte, blocks]);
  const ours1 = await median("ours");
  const peer1 = await median("peer");
  await page.evaluate(([b, n]) => window.markdownBench.makeDocument(b, n), [2 * megabyte, 2 * blocks]);
  const ours2 = await median("ours");
  const againstPeer = ours1 / peer1;
  const growth = ours2 / ours1;
  report("widget markdown", `${(megabyte / 1e6).toFixed(2)} MB, ${blocks} code blocks: ${ours1.toFixed(1)} ms, marked ${peer1.toFixed(1)} ms, ratio ${againstPeer.toFixed(2)} (at most 2)`);
  report("widget markdown", `${((2 * megabyte) / 1e6).toFixed(2)} MB: ${ours2.toFixed(1)} ms, growth ${growth.toFixed(2)} (at most 2.2)`);
  if (!SMOKE) {
    expect(againstPeer).toBeLessThanOrEqual(2);
    expect(growth).toBeLessThanOrEqual(2.2);
  }
});

it("renders long runs of brackets in time that grows with the text", async () => {
  const megabyte = size(1_000_000, 50_000);
  await page.evaluate((b) => window.markdownBench.makeBracketDocument(b), megabyte);
  const ours1 = await median("ours");
  await page.evaluate((b) => window.markdownBench.makeBracketDocument(b), 2 * megabyte);
  const ours2 = await median("ours");
  const growth = ours2 / ours1;
  report("widget markdown brackets", `${(megabyte / 1e6).toFixed(2)} MB: ${ours1.toFixed(1)} ms; ${((2 * megabyte) / 1e6).toFixed(2)} MB: ${ours2.toFixed(1)} ms, growth ${growth.toFixed(2)} (at most 2.2)`);
  if (!SMOKE) expect(growth).toBeLessThanOrEqual(2.2);
});

// Debian's libjavascriptcoregtk-4.0-bin gives the shell; without it the
// figure is left out and the line says so.
const JSC = "/usr/bin/jsc";

it("renders the same bracket document in JavaScriptCore", async () => {
  if (!existsSync(JSC)) {
    report("widget markdown brackets, JavaScriptCore", `skipped: no ${JSC}`);
    return;
  }
  const bundle = (await build({
    configFile: false,
    logLevel: "warn",
    build: { write: false, minify: true, lib: { entry: resolve(import.meta.dirname, "jsc", "markdownTimes.ts"), formats: ["iife"], name: "markdownTimes" } },
  })) as { output: { code?: string }[] }[] | { output: { code?: string }[] };
  const code = (Array.isArray(bundle) ? bundle[0]! : bundle).output[0]!.code!;
  const megabyte = size(1_000_000, 50_000);
  const folder = mkdtempSync(join(tmpdir(), "quenro-bench-jsc-"));
  try {
    const script = join(folder, "markdown.js");
    writeFileSync(script, `${code}\nmarkdownTimes.run(${megabyte}, ${RUNS});\n`);
    const ran = spawnSync(JSC, [script], { encoding: "utf8", timeout: 300_000 });
    if (ran.status !== 0) throw new Error(`jsc failed (${ran.status ?? ran.signal}): ${ran.stderr.trim()}`);
    const { one, two } = JSON.parse(ran.stdout.trim().split("\n").pop()!) as { one: number; two: number };
    const growth = two / one;
    report("widget markdown brackets, JavaScriptCore", `${(megabyte / 1e6).toFixed(2)} MB: ${one.toFixed(1)} ms; ${((2 * megabyte) / 1e6).toFixed(2)} MB: ${two.toFixed(1)} ms, growth ${growth.toFixed(2)} (at most 2.2)`);
    if (!SMOKE) expect(growth).toBeLessThanOrEqual(2.2);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
