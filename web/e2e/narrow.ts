// Whether a screen fits a phone: at 390 px wide nothing may be wider than
// the window, so nothing is cut off at its right edge and no pane scrolls
// sideways, and no one-line field cuts its placeholder short. Called where a
// test has a screen in front of it, like the accessibility check.
import type { Page } from "playwright-core";
import { expect } from "vitest";

export const PHONE_WIDTH = 390;

// What the page shows at the width it has now, as a list of faults.
async function narrowFaults(page: Page): Promise<string[]> {
  return page.evaluate(pageFaults);
}

// Looks at the screen at phone width and puts the window back as it was, so
// the test goes on where it was.
export async function expectFitsNarrow(page: Page): Promise<void> {
  const size = page.viewportSize() ?? { width: 1100, height: 760 };
  await page.setViewportSize({ width: PHONE_WIDTH, height: size.height });
  try {
    // Tiles and sheets move to their new places over a short transition.
    await expect.poll(() => narrowFaults(page)).toEqual([]);
  } finally {
    await page.setViewportSize(size);
  }
}

// Runs in the page, so it keeps to itself.
function pageFaults(): string[] {
  // Strips that scroll sideways by design: what lies past their edge is
  // reached by scrolling them.
  const SIDEWAYS = ".job-strip, .all-jobs-filters, .markdown-table-wrap, pre";
  const name = (element: Element) =>
    element.tagName.toLowerCase() + [...element.classList].map((c) => "." + c).join("") + (element.getAttribute("aria-label") ? `[${element.getAttribute("aria-label")}]` : "");
  const faults: string[] = [];
  const width = document.documentElement.clientWidth;
  const scrolls = (style: CSSStyleDeclaration) => style.overflowX === "auto" || style.overflowX === "scroll";
  const clips = (style: CSSStyleDeclaration) => style.overflowX !== "visible";

  if (document.documentElement.scrollWidth > width + 1) faults.push(`the page scrolls sideways (${document.documentElement.scrollWidth} px for ${width})`);
  for (const element of document.body.querySelectorAll("*")) {
    const style = getComputedStyle(element);
    if (style.visibility === "hidden" || element.getClientRects().length === 0) continue;
    if (scrolls(style) && !element.matches(SIDEWAYS) && element.scrollWidth > element.clientWidth + 1) {
      // Named by the innermost of what reaches past its edge.
      const edge = element.getBoundingClientRect().left + element.clientWidth + 0.5;
      const past = [...element.querySelectorAll("*")].filter((e) => e.getBoundingClientRect().right > edge && !e.closest(SIDEWAYS));
      const culprits = past.filter((e) => !past.some((other) => other !== e && e.contains(other))).slice(0, 3).map(name);
      faults.push(`${name(element)} scrolls sideways (${element.scrollWidth} px for ${element.clientWidth}): ${culprits.join(", ")}`);
    }
    const box = element.getBoundingClientRect();
    if (box.width < 1 || box.right <= width + 0.5) continue;
    // Content cut on purpose by a box that itself fits (a clipped tile, a
    // line that ends in an ellipsis), or that a sideways strip scrolls to.
    let inside = false;
    for (let up = element.parentElement; up && up !== document.body; up = up.parentElement) {
      const upStyle = getComputedStyle(up);
      if (up.matches(SIDEWAYS) || (clips(upStyle) && !scrolls(upStyle) && up.getBoundingClientRect().right <= width + 0.5)) {
        inside = true;
        break;
      }
    }
    if (!inside) faults.push(`${name(element)} runs past the window's edge (${Math.round(box.width)} px wide, right edge at ${Math.round(box.right)})`);
  }

  // A one-line field's placeholder must be read whole.
  const ruler = document.createElement("canvas").getContext("2d")!;
  for (const field of document.querySelectorAll<HTMLInputElement>("input[placeholder]")) {
    if (field.value !== "" || field.getClientRects().length === 0) continue;
    const style = getComputedStyle(field);
    ruler.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const needed = ruler.measureText(field.placeholder).width;
    if (needed > room + 0.5) faults.push(`${name(field)} cuts its placeholder "${field.placeholder}" (${Math.ceil(needed)} px for ${Math.floor(room)})`);
  }
  return faults;
}
