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

// Scrolls the scene so that only the top of a tile shows above the pinned
// composer and the rest lies under it. Runs in the page, like the above.
export function scrollTileUnderComposer(assetId) {
  const slot = document.querySelector(`.wt[data-asset-id="${assetId}"]`).closest(".widget-slot");
  let scroller = slot.parentElement;
  while (scroller && !(scroller.scrollHeight > scroller.clientHeight && /auto|scroll/.test(getComputedStyle(scroller).overflowY))) scroller = scroller.parentElement;
  scroller ??= document.scrollingElement;
  const composer = document.querySelector(".scene-composer").getBoundingClientRect();
  scroller.scrollBy(0, slot.getBoundingClientRect().top - (composer.top - 60));
  return { slot: slot.getBoundingClientRect().top, composer: composer.top };
}

// The tiles drawn over the pinned composer or a bar of it (the "Editing:"
// bar of a schedule), looked at in the middle of where each tile and each of
// them overlap; `checked` counts the places looked at.
export function tilesOverComposer() {
  const layers = [...document.querySelectorAll(".scene-composer, .composer-editing-banner")];
  const over = [];
  let checked = 0;
  for (const slot of document.querySelectorAll(".widget-slot")) {
    const tile = slot.getBoundingClientRect();
    for (const layer of layers) {
      const box = layer.getBoundingClientRect();
      const left = Math.max(box.left, tile.left, 0);
      const right = Math.min(box.right, tile.right, innerWidth);
      const top = Math.max(box.top, tile.top, 0);
      const bottom = Math.min(box.bottom, tile.bottom, innerHeight);
      if (right - left < 4 || bottom - top < 4) continue;
      checked++;
      const hit = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
      if (!layer.contains(hit)) over.push(`${slot.querySelector("[data-asset-id]").getAttribute("data-asset-id")} over ${layer.className}`);
    }
  }
  return { checked, over };
}
