import { useCallback, useEffect, useRef, useState, type RefObject } from "react";

// A small pop-up menu under its trigger: it closes on a mouse press outside
// `host` (seen in the capture phase, before anything below can stop it) and,
// when asked, on Escape, which it then keeps from the sheet around it.
export function usePopMenu({ escape = false } = {}) {
  const [open, setOpen] = useState(false);
  const host = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress(host, open, close, escape);
  const triggerProps = {
    "aria-haspopup": "menu",
    "aria-expanded": open,
    onClick: () => setOpen((o) => !o),
  } as const;
  return { open, close, host, triggerProps };
}

function useOutsidePress(ref: RefObject<HTMLElement | null>, open: boolean, close: () => void, escape: boolean): void {
  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.stopImmediatePropagation();
      close();
    };
    document.addEventListener("mousedown", onPress, true);
    if (escape) window.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [ref, open, close, escape]);
}
