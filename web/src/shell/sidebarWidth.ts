import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { STORAGE_KEYS } from "../storageKeys";

const WIDTH_KEY = STORAGE_KEYS.sidebarWidth;
export const MIN_SIDEBAR = 180;
export const MAX_SIDEBAR = 420;
export const DEFAULT_SIDEBAR = 240;

export function clampSidebarWidth(width: number): number {
  return Math.min(MAX_SIDEBAR, Math.max(MIN_SIDEBAR, width));
}

export function readSidebarWidth(): number {
  const stored = Number(localStorage.getItem(WIDTH_KEY) ?? "");
  const valid = localStorage.getItem(WIDTH_KEY) !== null && Number.isFinite(stored);
  return valid && stored >= MIN_SIDEBAR && stored <= MAX_SIDEBAR ? stored : DEFAULT_SIDEBAR;
}

function storeSidebarWidth(width: number): void {
  try {
    localStorage.setItem(WIDTH_KEY, String(width));
  } catch {
    // The width is a comfort; losing it costs nothing.
  }
}

export function useSidebarResize() {
  const [width, setWidth] = useState(readSidebarWidth);
  const drag = useRef<{ pointerId: number; startX: number; startWidth: number; width: number } | null>(null);

  const onPointerDown = useCallback(
    (event: ReactPointerEvent<HTMLElement>) => {
      if (event.button !== 0) return;
      event.preventDefault();
      drag.current = { pointerId: event.pointerId, startX: event.clientX, startWidth: width, width };
      event.currentTarget.setPointerCapture(event.pointerId);
      document.body.classList.add("col-resizing");
    },
    [width],
  );

  const onPointerMove = useCallback((event: ReactPointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== event.pointerId) return;
    d.width = clampSidebarWidth(d.startWidth + event.clientX - d.startX);
    setWidth(d.width);
  }, []);

  const finish = useCallback((event: ReactPointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== event.pointerId) return;
    drag.current = null;
    if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
    document.body.classList.remove("col-resizing");
    storeSidebarWidth(d.width);
  }, []);

  const onDoubleClick = useCallback(() => {
    setWidth(DEFAULT_SIDEBAR);
    storeSidebarWidth(DEFAULT_SIDEBAR);
  }, []);

  return {
    width,
    dividerProps: { onPointerDown, onPointerMove, onPointerUp: finish, onPointerCancel: finish, onDoubleClick },
  };
}
