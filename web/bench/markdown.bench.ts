// WidgetMarkdown on a large document against marked on the same text, and
// how its cost grows when the document doubles.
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
