// What every browser benchmark shares: the size it runs at, the page it
// opens and the way it prints its figures.
import type { Browser, Page } from "playwright-core";
import { AppServer, closeBrowser, launchBrowser } from "../e2e/harness";

export const SMOKE = process.env.QUENRO_BENCH_SMOKE === "1";

// The full figure, or a small one for the smoke run of `make test`.
export function size(full: number, smoke: number): number {
  return SMOKE ? smoke : full;
}

const ISOLATED = { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" };

export interface BenchStage {
  app: AppServer;
  browser: Browser;
  open(page: string): Promise<Page>;
  stop(): Promise<void>;
}

export async function startBench(): Promise<BenchStage> {
  // A cross-origin isolated page reads the clock to 5 µs instead of 100 µs.
  const app = await AppServer.start("dist-bench", ISOLATED);
  const browser = await launchBrowser().catch(async (e) => {
    await app.stop();
    throw e;
  });
  return {
    app,
    browser,
    async open(name) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(`${app.url}/${name}.html`);
      return page;
    },
    stop: async () => {
      await Promise.allSettled([closeBrowser(browser), app.stop()]);
    },
  };
}

// One line per figure, prefixed so the run's log is easy to search.
export function report(name: string, figure: string): void {
  process.stdout.write(`[bench] ${name}: ${figure}${SMOKE ? " (smoke)" : ""}\n`);
}
