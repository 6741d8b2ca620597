import { readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { defineConfig, mergeConfig } from "vite";
import appConfig from "./vite.config";

// One page per benchmark in bench/pages, each mounting the real modules it
// measures, built like the app so the figures are the app's own.
const pagesDir = resolve(import.meta.dirname, "bench", "pages");
const input = Object.fromEntries(
  readdirSync(pagesDir)
    .filter((f) => f.endsWith(".html"))
    .map((f) => [f.replace(/\.html$/, ""), join(pagesDir, f)]),
);

export default mergeConfig(appConfig, defineConfig({
  root: pagesDir,
  build: { outDir: resolve(import.meta.dirname, "dist-bench"), emptyOutDir: true, rollupOptions: { input } },
}));
