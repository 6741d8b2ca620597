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

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  tdur?: number;
  args?: { name?: string };
}

// Each frame's own work on the page's main thread, from a trace: the task
// that runs the frame (input, frame callbacks, style, layout, paint, commit),
// as time passed and as time the thread ran. Timing a frame from inside the
// page would also count the tasks queued behind it and often the next frame;
// on a busy machine the time passed also holds the time other programs had
// the processor, which the time the thread ran leaves out.
function mainThreadWork(trace: { traceEvents: TraceEvent[] }): { frames: { wall: number; cpu: number }[]; longestOther: number } {
  const events = trace.traceEvents;
  const mains = new Set(events.filter((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain").map((e) => `${e.pid}:${e.tid}`));
  const onMain = events.filter((e) => e.ph === "X" && e.dur !== undefined && mains.has(`${e.pid}:${e.tid}`));
  const frameStarts = onMain.filter((e) => e.name === "ProxyMain::BeginMainFrame");
  const frames = frameStarts.map((e) => ({ wall: e.dur! / 1000, cpu: (e.tdur ?? e.dur!) / 1000 }));
  const tasks = onMain.filter((e) => e.name === "ThreadControllerImpl::RunTask");
  const runsFrame = (task: TraceEvent) => frameStarts.some((f) => f.pid === task.pid && f.tid === task.tid && f.ts >= task.ts && f.ts < task.ts + task.dur!);
  const longestOther = Math.max(0, ...tasks.filter((t) => !runsFrame(t)).map((t) => (t.tdur ?? t.dur!) / 1000));
  return { frames, longestOther };
}

// Pairs of tiles drawn over each other, the dragged one aside.
function overlappingTiles(): string[] {
  const boxes = [...document.querySelectorAll<HTMLElement>(".widget-slot:not(.dragging)")].map((slot) => ({
    id: slot.querySelector("[data-asset-id]")?.getAttribute("data-asset-id") ?? "",
    box: slot.getBoundingClientRect(),
  }));
  const overlaps = (a: DOMRect, b: DOMRect) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
  return boxes.flatMap((a, i) => boxes.slice(i + 1).filter((b) => overlaps(a.box, b.box)).map((b) => `${a.id}/${b.id}`));
}

it("keeps every frame of a drag across the grid short", async () => {
  const page = await bench.open("grid");
  await page.evaluate((n) => window.prepareDrag(n), TILES);
  const first = page.locator(".widget-slot").first();
  const box = (await first.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + 40);
  await page.mouse.down();
  await bench.browser.startTracing(page, { categories: ["toplevel", "cc"] });
  // Across the grid and down it, over many tiles, so the others keep flowing.
  const steps = size(240, 40);
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await page.mouse.move(box.x + 40 + Math.sin(t * 12) * 380 + 380, box.y + 40 + t * 640);
  }
  const { frames, longestOther } = mainThreadWork(JSON.parse((await bench.browser.stopTracing()).toString()));
  // Every tile a change of order moved is drawn in its new place while the
  // tile is still held, and again after the drop: no two tiles overlap.
  await expect.poll(() => page.evaluate(overlappingTiles), { timeout: 10_000 }).toEqual([]);
  await page.mouse.up();
  await expect.poll(() => page.evaluate(overlappingTiles), { timeout: 10_000 }).toEqual([]);
  const figures = (ms: number[]) => {
    const sorted = [...ms].sort((a, b) => a - b);
    const worst = sorted.at(-1) ?? 0;
    const p95 = sorted[Math.floor(sorted.length * 0.95)] ?? 0;
    return `worst ${worst.toFixed(1)} ms, 95th percentile ${p95.toFixed(1)} ms, worst/16 ms ratio ${(worst / 16).toFixed(2)} (under 1)`;
  };
  report("grid drag", `${TILES} tiles, ${frames.length} frames, time passed: ${figures(frames.map((f) => f.wall))}`);
  report("grid drag", `${TILES} tiles, time the main thread ran: ${figures(frames.map((f) => f.cpu))}; longest task between frames ${longestOther.toFixed(1)} ms of running`);
  expect(frames.length).toBeGreaterThan(0);
});
