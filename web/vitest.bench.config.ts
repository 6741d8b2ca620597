import { defineConfig } from "vitest/config";

// Browser benchmarks: one at a time, so one does not steal the other's frames.
export default defineConfig({
  test: {
    environment: "node",
    include: ["bench/**/*.bench.ts"],
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 60_000,
  },
});
