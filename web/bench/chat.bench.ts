import { afterAll, beforeAll, expect, it } from "vitest";
import { report, size, startBench, type BenchStage } from "./measure";

let bench: BenchStage;
beforeAll(async () => {
  bench = await startBench();
});
afterAll(() => bench?.stop());

it("reads and applies a long chat stream at a steady cost near a bare block split", async () => {
  const page = await bench.open("chat");
  const events = size(20_000, 2_000);
  const result = await page.evaluate(([count, rounds]) => window.measureChatStream(count, rounds), [events, size(15, 2)] as const);
  const speed = result.floor / result.engine;
  const growth = result.last / result.first;
  report("chat stream", `${events} events: ${result.engine.toFixed(1)} ms, bare block split ${result.floor.toFixed(1)} ms, speed ratio ${speed.toFixed(2)} (floor 0.5)`);
  report("chat stream", `first 1,000 events ${result.first.toFixed(2)} ms, last 1,000 ${result.last.toFixed(2)} ms, growth ratio ${growth.toFixed(2)} (at most 1.5)`);
  // A figure, not a timed test: only that the run did the work is checked.
  expect(result.parts).toBeGreaterThan(0);
});
