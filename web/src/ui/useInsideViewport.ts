import { useLayoutEffect, type RefObject } from "react";

// Kept free at the window's edges.
export const VIEWPORT_EDGE = 8;

// How far to move a span [start, end] so that it lies inside [edge, size -
// edge]; a span larger than that keeps its start in view.
export function shiftInto(start: number, end: number, size: number, edge = VIEWPORT_EDGE): number {
  if (start < edge || end - start > size - 2 * edge) return edge - start;
  if (end > size - edge) return size - edge - end;
  return 0;
}

// A pop-over placed by its stylesheet next to its trigger runs past the
// window's edge when the trigger sits near it, as on a phone: it is moved
// back in, and again whenever it changes size or the window does. `placement`
// names where the owner put it, so a change of side is placed anew.
export function useInsideViewport(ref: RefObject<HTMLElement | null>, open: boolean, placement?: unknown): void {
  useLayoutEffect(() => {
    const element = ref.current;
    if (!open || !element) return;
    const place = () => {
      element.style.translate = "";
      const box = element.getBoundingClientRect();
      const dx = shiftInto(box.left, box.right, window.innerWidth);
      const dy = shiftInto(box.top, box.bottom, window.innerHeight);
      element.style.translate = dx || dy ? `${dx}px ${dy}px` : "";
    };
    place();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(place);
    observer?.observe(element);
    window.addEventListener("resize", place);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", place);
    };
  }, [ref, open, placement]);
}
