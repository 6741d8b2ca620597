import { useEffect, useRef } from "react";

// While a sheet shows, the page behind it does not scroll (the body's
// "sheet-open") and Escape goes to the sheet. The handler is read when the key
// comes, so it sees the sheet's latest state without re-listening.
export function useSheetOpen(onEscape: (event: KeyboardEvent) => void, active = true): void {
  const handler = useRef(onEscape);
  handler.current = onEscape;
  useBodyClass("sheet-open", active);
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") handler.current(event);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}

// Sheets stack (an asset sheet over a docked job sheet), so a class stays on
// the body until the last of its holders lets go.
const holders = new Map<string, number>();

function holdBodyClass(name: string): () => void {
  holders.set(name, (holders.get(name) ?? 0) + 1);
  document.body.classList.add(name);
  return () => {
    const left = (holders.get(name) ?? 1) - 1;
    if (left > 0) {
      holders.set(name, left);
      return;
    }
    holders.delete(name);
    document.body.classList.remove(name);
  };
}

// A class on the body while `active` holds, for layouts outside the sheet
// that make room for it.
export function useBodyClass(name: string, active: boolean): void {
  useEffect(() => {
    if (!active) return;
    return holdBodyClass(name);
  }, [name, active]);
}
