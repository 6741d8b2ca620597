// Whether a user can reach the items of an open menu or pop-over: each lies
// wholly inside the window and is what shows at its own centre (and not a
// tile, a header or a pane painted over it). Runs in the page, so it keeps to
// itself: both WebDriver and Playwright send it as source text.
export function unreachableItems(selector) {
  const items = [...document.querySelectorAll(selector)];
  if (items.length === 0) return [`nothing matches ${selector}`];
  const problems = [];
  for (const item of items) {
    const name = (item.getAttribute("aria-label") || item.textContent || item.tagName).trim().slice(0, 40);
    const box = item.getBoundingClientRect();
    if (box.width < 1 || box.height < 1) {
      problems.push(`${name}: not drawn`);
    } else if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight) {
      problems.push(`${name}: outside the window (${Math.round(box.left)}, ${Math.round(box.top)}, ${Math.round(box.right)}, ${Math.round(box.bottom)})`);
    } else {
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      if (!hit || !item.contains(hit)) {
        const owner = hit?.closest("[data-asset-id], [class]");
        problems.push(`${name}: covered by ${owner ? `${owner.tagName.toLowerCase()}.${[...owner.classList].join(".")}` : "nothing"}`);
      }
    }
  }
  return problems;
}
