// Accessibility check of whatever a browser test has on screen: serious and
// critical findings fail the test, with enough of each to find the element.
import AxeBuilder from "@axe-core/playwright";
import type { Page } from "playwright-core";
import { expect } from "vitest";

export async function expectAccessible(page: Page, options: { include?: string; exclude?: string[] } = {}): Promise<void> {
  let builder = new AxeBuilder({ page });
  if (options.include) builder = builder.include(options.include);
  for (const selector of options.exclude ?? []) builder = builder.exclude(selector);
  const { violations } = await builder.analyze();
  const grave = violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.impact} ${v.id}: ${v.help} — ${v.nodes.map((n) => n.target.join(" ")).slice(0, 5).join(", ")}`);
  expect(grave).toEqual([]);
}

// Checked at rest: running and waiting rows pulse, and a frame caught
// mid-pulse says nothing about the colours a reader sees.
export async function expectAccessibleAtRest(page: Page): Promise<void> {
  await page.emulateMedia({ reducedMotion: "reduce" });
  await expectAccessible(page);
  await page.emulateMedia({ reducedMotion: null });
}
