import { useEffect, useRef } from "react";

// While a sheet shows, the page behind it does not scroll (the body's
// "sheet-open") and Escape goes to the sheet. The handler is read when the key
// comes, so it sees the sheet's latest state without re-listening.
export function useSheetOpen(onEscape: (event: KeyboardEvent) => void, active = true): void {
  const handler = useRef(onEscape);
  handler.current = onEscape;
  useEffect(() => {
    if (!active) return;
    document.body.classList.add("sheet-open");
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") handler.current(event);
    };
    window.addEventListener("keydown", onKey);
    return () => {
      document.body.classList.remove("sheet-open");
      window.removeEventListener("keydown", onKey);
    };
  }, [active]);
}

// A class on the body while `active` holds, for layouts outside the sheet
// that make room for it.
export function useBodyClass(name: string, active: boolean): void {
  useEffect(() => {
    if (!active) return;
    document.body.classList.add(name);
    return () => document.body.classList.remove(name);
  }, [name, active]);
}
