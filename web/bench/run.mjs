// Builds the benchmark pages and runs every browser benchmark once.
// `--smoke` (from `make test`) runs each on small input only; other words
// name the benchmarks to run (`npm run bench -- chat`), all when there are none.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";

const webRoot = join(import.meta.dirname, "..");
const pagesDir = join(webRoot, "bench", "pages");
const pages = existsSync(pagesDir) ? readdirSync(pagesDir).filter((f) => f.endsWith(".html")) : [];
if (pages.length === 0) {
  console.log("no front-end benchmarks");
  process.exit(0);
}
const env = { ...process.env, QUENRO_BENCH_SMOKE: process.argv.includes("--smoke") ? "1" : "" };
const run = (args) => spawnSync("npx", args, { cwd: webRoot, env, stdio: "inherit" }).status ?? 1;
const built = run(["vite", "build", "--config", "vite.bench.config.ts", "--logLevel", "warn"]);
if (built !== 0) process.exit(built);
const names = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
process.exit(run(["vitest", "run", "--config", "vitest.bench.config.ts", ...names]));
