import { useLayoutEffect, type RefObject } from "react";
import { shiftInto } from "../ui/useInsideViewport";

// Gap between the trigger and its menu, and kept free at the window's edges.
const GAP = 4;
const EDGE = 12;

// Where the page has no top layer, the menu carries no popover attribute
// (which would hide it for good) and stays where its stylesheet puts it.
const TOP_LAYER = typeof HTMLElement !== "undefined" && "showPopover" in HTMLElement.prototype;
export const topLayerProps = TOP_LAYER ? ({ popover: "manual" } as const) : {};

// A tile is a layer of its own (it moves by a transform), so a menu drawn
// inside it could only be raised above the composer and the tiles after it
// by raising the whole tile. The menu goes to the page's top layer instead
// and is placed there by hand: under its trigger, right-aligned, or above it
// near the window's bottom, and kept inside the window. It follows its
// trigger when the page scrolls or the window or the menu changes size.
export function useTopLayerPlacement(pop: RefObject<HTMLElement | null>, trigger: RefObject<HTMLElement | null>, open: boolean): void {
  useLayoutEffect(() => {
    const element = pop.current;
    if (!TOP_LAYER || !open || !element || !trigger.current) return;
    element.showPopover();
    const place = () => {
      if (!trigger.current) return;
      const anchor = trigger.current.getBoundingClientRect();
      const { offsetWidth: width, offsetHeight: height } = element;
      const upward = anchor.bottom + GAP + height + EDGE > window.innerHeight && anchor.top - GAP - height - EDGE > 0;
      const left = anchor.right - width;
      const top = upward ? anchor.top - GAP - height : anchor.bottom + GAP;
      element.style.left = `${left + shiftInto(left, left + width, window.innerWidth)}px`;
      element.style.top = `${top + shiftInto(top, top + height, window.innerHeight)}px`;
    };
    place();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(place);
    observer?.observe(element);
    window.addEventListener("resize", place);
    // Any scroller the tile lies in moves it.
    document.addEventListener("scroll", place, true);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", place);
      document.removeEventListener("scroll", place, true);
      if (element.isConnected && element.matches(":popover-open")) element.hidePopover();
    };
  }, [pop, trigger, open]);
}
