// The rows of an element the user can see: its box clipped by the window and
// by every ancestor that clips its overflow, measured from the element's top.
export interface Band {
  top: number;
  bottom: number;
}

export function visibleBand(element: Element): Band {
  const box = element.getBoundingClientRect();
  let top = Math.max(box.top, 0);
  let bottom = Math.min(box.bottom, window.innerHeight);
  for (let ancestor = element.parentElement; ancestor && ancestor !== document.body; ancestor = ancestor.parentElement) {
    if (getComputedStyle(ancestor).overflowY === "visible") continue;
    const clip = ancestor.getBoundingClientRect();
    top = Math.max(top, clip.top);
    bottom = Math.min(bottom, clip.bottom);
  }
  return { top: top - box.top, bottom: bottom - box.top };
}

// Whether a move from one vertical span to another shows anywhere in the
// band: at its start, at its end or on the way between.
export function moveShows(from: Band, to: Band, band: Band): boolean {
  const top = Math.min(from.top, to.top);
  const bottom = Math.max(from.bottom, to.bottom);
  return band.bottom > band.top && top < band.bottom && bottom > band.top;
}
