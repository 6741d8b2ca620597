import { useEffect, type RefObject } from "react";

// Closes a small pop-up menu on a mouse press outside it (and on Escape when
// asked), while it is open.
export function useOutsidePress(ref: RefObject<HTMLElement | null>, open: boolean, close: () => void, { escape = false } = {}): void {
  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      // The sheet around the menu must not close with it.
      e.stopImmediatePropagation();
      close();
    };
    document.addEventListener("mousedown", onPress);
    if (escape) window.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [ref, open, close, escape]);
}
