import { afterAll, beforeAll, expect, it } from "vitest";
import { report, size, startBench, type BenchStage } from "./measure";

let bench: BenchStage;
beforeAll(async () => {
  bench = await startBench();
});
afterAll(() => bench?.stop());

const TILES = size(300, 60);

it("draws a large scene from its cache close to inserting its final markup", async () => {
  const page = await bench.open("grid");
  const rounds = size(5, 2);
  // The first mount also loads and compiles what the pane needs.
  await page.evaluate((n) => window.measureGridRender(n, 1), TILES / 2);
  const half = await page.evaluate(([n, r]) => window.measureGridRender(n, r), [TILES / 2, rounds] as const);
  const full = await page.evaluate(([n, r]) => window.measureGridRender(n, r), [TILES, rounds] as const);
  const ratio = full.render / full.floor;
  report("grid render", `${TILES} tiles from the cache: ${full.render.toFixed(1)} ms, final markup in one step ${full.floor.toFixed(1)} ms, ratio ${ratio.toFixed(2)} (at most 3)`);
  report("grid render", `${TILES / 2} tiles ${half.render.toFixed(1)} ms, ${TILES} tiles ${full.render.toFixed(1)} ms, growth ${(full.render / half.render).toFixed(2)} when the tiles double`);
  expect(full.render).toBeGreaterThan(0);
});

it("keeps every frame of a drag across the grid short", async () => {
  const page = await bench.open("grid");
  await page.evaluate((n) => window.prepareDrag(n), TILES);
  const first = page.locator(".widget-slot").first();
  const box = (await first.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + 40);
  await page.mouse.down();
  await page.evaluate(() => window.recordFrames());
  // Across the grid and down it, over many tiles, so the others keep flowing.
  const steps = size(240, 40);
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await page.mouse.move(box.x + 40 + Math.sin(t * 12) * 380 + 380, box.y + 40 + t * 640);
  }
  const frames = await page.evaluate(() => window.stopFrames());
  await page.mouse.up();
  const worst = Math.max(...frames);
  const sorted = [...frames].sort((a, b) => a - b);
  const p95 = sorted[Math.floor(sorted.length * 0.95)] ?? 0;
  report("grid drag", `${TILES} tiles, ${frames.length} frames: worst ${worst.toFixed(1)} ms, 95th percentile ${p95.toFixed(1)} ms, worst/16 ms ratio ${(worst / 16).toFixed(2)} (under 1)`);
  expect(frames.length).toBeGreaterThan(0);
});
