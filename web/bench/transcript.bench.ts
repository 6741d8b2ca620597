// A reply streamed into a long transcript: the worst frame, how the cost
// of a delta grows as the reply does, and that earlier messages are left
// alone; the reply's final markup inserted in one step is the floor.
import { afterAll, beforeAll, expect, it } from "vitest";
import { ONE_PIXEL_PNG } from "../e2e/chatSteps";
import { report, SMOKE, size, startBench, type BenchStage } from "./measure";

let bench: BenchStage;
beforeAll(async () => {
  bench = await startBench();
});
afterAll(() => bench?.stop());

const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);

it("streams a reply into a long transcript at a steady cost, redrawing only the reply", async () => {
  const page = await bench.open("transcript");
  await page.waitForFunction(() => window.transcriptBench !== undefined);
  const messages = size(2_000, 200);
  const toolRows = size(500, 50);
  const deltas = size(2_000, 200);
  const window_ = size(200, 20);
  const mounted = await page.evaluate(([m, t]) => window.transcriptBench.mount(m, t), [messages, toolRows] as const);
  const run = await page.evaluate((d) => window.transcriptBench.stream(d), deltas);
  const floor = await page.evaluate(() => window.transcriptBench.floor());
  // The first frames carry the browser's warm-up, not the transcript's cost.
  const worst = Math.max(...run.frames.slice(5));
  const first = sum(run.work.slice(0, window_));
  const last = sum(run.work.slice(-window_));
  const ratio = last / first;
  const perDelta = sum(run.work) / run.work.length;
  const sorted = [...run.frames].sort((a, b) => a - b);
  const p99 = sorted[Math.floor(sorted.length * 0.99)]!;
  const worstWork = Math.max(...run.work);
  report("transcript", `${messages} messages, ${toolRows} tool rows: first render ${mounted.toFixed(0)} ms`);
  report("transcript", `${deltas} deltas: worst frame ${worst.toFixed(1)} ms (under 50), last ${window_} / first ${window_} deltas ${ratio.toFixed(2)} (at most 1.5)`);
  report("transcript", `frame p99 ${p99.toFixed(1)} ms; a delta's own work: mean ${perDelta.toFixed(2)} ms, worst ${worstWork.toFixed(1)} ms; the final reply inserted in one step ${floor.toFixed(2)} ms`);
  report("transcript", `earlier messages changed ${run.earlierMutations} times, redrew ${run.earlierRedraws} times (none)`);
  expect(run.earlierMutations).toBe(0);
  expect(run.earlierRedraws).toBe(0);
  if (!SMOKE) {
    expect(worst).toBeLessThan(50);
    expect(ratio).toBeLessThanOrEqual(1.5);
  }
});

it("draws a snapshot of tens of thousands of file parts without holding the main thread", async () => {
  const page = await bench.open("snapshot");
  await page.waitForFunction(() => window.snapshotBench !== undefined);
  // Every picture the transcript asks for is there, as it is at the service.
  await page.route("**/files/**", (route) => route.fulfill({ status: 200, contentType: "image/png", body: ONE_PIXEL_PNG }));
  // QUENRO_BENCH_FILES draws another count, to see how the cost grows.
  const files = Number(process.env.QUENRO_BENCH_FILES) || size(50_000, 2_000);
  for (const kind of ["image", "document"] as const) {
    const drawn = await page.evaluate(([count, k]) => window.snapshotBench.draw(count, k), [files, kind] as const);
    report(
      "snapshot",
      `${files} ${kind} parts: longest task ${drawn.longestTask.toFixed(0)} ms, longest frame ${drawn.longestFrame.toFixed(0)} ms (goal: none over 200); answer to drawn ${drawn.elapsed.toFixed(0)} ms (read ${drawn.read.toFixed(0)}, draw ${drawn.draw.toFixed(0)}), ${drawn.fileViews} file views drawn`,
    );
    let worstPress = 0;
    for (let press = 1; press <= 3; press++) {
      const opened = await page.evaluate(() => window.snapshotBench.openMore());
      if (opened === null) break;
      worstPress = Math.max(worstPress, opened.longestTask, opened.longestFrame);
      report("snapshot", `  "more" press ${press}: longest task ${opened.longestTask.toFixed(0)} ms, longest frame ${opened.longestFrame.toFixed(0)} ms, ${opened.fileViews} file views drawn`);
    }
    expect(drawn.fileViews).toBeGreaterThan(0);
    if (!SMOKE) expect(Math.max(drawn.longestTask, drawn.longestFrame, worstPress)).toBeLessThan(200);
  }
});

it("reads and draws answers of hundreds of megabytes and a part of tens without holding the main thread", async () => {
  const page = await bench.open("snapshot");
  await page.waitForFunction(() => window.snapshotBench !== undefined);
  // QUENRO_BENCH_MB reads another size, to see how the cost grows.
  const large = Number(process.env.QUENRO_BENCH_MB) || size(200, 4);
  const cases = [
    ["one-part", size(20, 2)],
    ["long-messages", large],
    ["short-messages", large],
  ] as const;
  for (const [kind, megabytes] of cases) {
    const drawn = await page.evaluate(([k, mb]) => window.snapshotBench.drawLarge(k, mb), [kind, megabytes] as const);
    report(
      "snapshot",
      `${megabytes} MB, ${kind}: longest task ${drawn.longestTask.toFixed(0)} ms, longest frame ${drawn.longestFrame.toFixed(0)} ms (goal: none over 200); answer to drawn ${drawn.elapsed.toFixed(0)} ms (read ${drawn.read.toFixed(0)}, draw ${drawn.draw.toFixed(0)}), ${drawn.messages} messages kept${drawn.note === null ? "" : ` ("${drawn.note}")`}`,
    );
    let worst = Math.max(drawn.longestTask, drawn.longestFrame);
    if (kind === "one-part") {
      const more = await page.evaluate(() => window.snapshotBench.showMoreText());
      expect(more).not.toBeNull();
      report("snapshot", `  "more characters" pressed once: longest task ${more!.longestTask.toFixed(0)} ms, longest frame ${more!.longestFrame.toFixed(0)} ms`);
      worst = Math.max(worst, more!.longestTask, more!.longestFrame);
    }
    expect(drawn.messages).toBeGreaterThan(0);
    if (!SMOKE) expect(worst).toBeLessThan(200);
  }
});
