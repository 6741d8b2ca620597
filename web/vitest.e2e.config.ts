import { defineConfig } from "vitest/config";

// Browser flows against the stand-in service: one file at a time, each with
// its own service, page server and browser.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    fileParallelism: false,
    testTimeout: 30_000,
    hookTimeout: 60_000,
    // Slow machines need more than the default second for a page to answer.
    expect: { poll: { timeout: 5_000 } },
  },
});
