import { defineConfig } from "vitest/config";

// Browser flows against the stand-in service, each file with its own service,
// page server and browser: one file at a time unless the run asks for more
// (`make test` runs one per four cores).
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    fileParallelism: false,
    // A bound for a test that hangs, not a measure of speed: on two crowded
    // cores a long flow (two page loads and an accessibility check) took
    // more than 30 s.
    testTimeout: 90_000,
    hookTimeout: 60_000,
    // Slow machines need more than the default second for a page to answer.
    expect: { poll: { timeout: 5_000 } },
  },
});
