import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { WHEEL_LINE_PX, WHEEL_QUIET_MS, WHEEL_STEP_PX, dragSize, releaseTarget, wheelStepTarget } from "./sheetDetents";

export interface BottomSheetOptions {
  detents: readonly number[];
  initial: number;
  onClose: () => void;
}

export interface BottomSheetControls {
  height: string;
  transition: string;
  gripProps: {
    ref: (element: HTMLElement | null) => void;
    onPointerDown: (event: ReactPointerEvent<HTMLElement>) => void;
  };
}

const SETTLE = "transform 0.4s cubic-bezier(.2,.85,.25,1), height 0.36s cubic-bezier(.2,.85,.25,1)";
const FOLLOW = "transform 0s, height 0s";

export function useBottomSheet({ detents, initial, onClose }: BottomSheetOptions): BottomSheetControls {
  const [committed, setCommitted] = useState(initial);
  const [shown, setShown] = useState(initial);
  const [dragging, setDragging] = useState(false);
  const [lastInitial, setLastInitial] = useState(initial);
  if (lastInitial !== initial) {
    setLastInitial(initial);
    setCommitted(initial);
    setShown(initial);
  }

  // Handlers outlive renders (window listeners, timers), so they read the
  // latest values through this ref.
  const live = useRef({ detents, onClose, committed });
  live.current = { detents, onClose, committed };

  const frame = useRef<number | null>(null);
  const wheel = useRef({ accumulated: 0, allowed: true, timer: null as ReturnType<typeof setTimeout> | null });
  const endDrag = useRef<(() => void) | null>(null);

  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      if (wheel.current.timer !== null) clearTimeout(wheel.current.timer);
      endDrag.current?.();
    },
    [],
  );

  const settle = useCallback((target: number | "close") => {
    if (target === "close") {
      live.current.onClose();
      return;
    }
    setCommitted(target);
    setShown(target);
  }, []);

  const onPointerDown = useCallback(
    (event: ReactPointerEvent<HTMLElement>) => {
      if (event.button !== 0) return;
      event.preventDefault();
      const pointerId = event.pointerId;
      const startY = event.clientY;
      const startSize = live.current.committed;
      const viewportHeight = window.innerHeight;
      const grip = event.currentTarget;
      let size = startSize;
      setDragging(true);
      try {
        grip.setPointerCapture(pointerId);
      } catch {
        // A pointer that is already gone cannot be captured; the window listeners still follow it.
      }

      const onMove = (e: PointerEvent) => {
        if (e.pointerId !== pointerId) return;
        size = dragSize(startSize, startY, e.clientY, viewportHeight);
        if (frame.current === null) {
          frame.current = requestAnimationFrame(() => {
            frame.current = null;
            setShown(size);
          });
        }
      };
      const cleanup = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        window.removeEventListener("pointercancel", onUp);
        endDrag.current = null;
      };
      const onUp = (e: PointerEvent) => {
        if (e.pointerId !== pointerId) return;
        cleanup();
        setDragging(false);
        if (frame.current !== null) {
          cancelAnimationFrame(frame.current);
          frame.current = null;
        }
        const target = releaseTarget(size, live.current.detents);
        if (target === "close") setShown(size);
        settle(target);
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
      window.addEventListener("pointercancel", onUp);
      endDrag.current = cleanup;
    },
    [settle],
  );

  const onWheel = useCallback(
    (event: WheelEvent) => {
      event.preventDefault();
      const state = wheel.current;
      const delta = event.deltaMode === 1 ? event.deltaY * WHEEL_LINE_PX : event.deltaY;
      if (state.timer !== null) clearTimeout(state.timer);
      state.timer = setTimeout(() => {
        state.timer = null;
        state.accumulated = 0;
        state.allowed = true;
      }, WHEEL_QUIET_MS);
      if (!state.allowed) return;
      state.accumulated += delta;
      if (Math.abs(state.accumulated) < WHEEL_STEP_PX) return;
      const direction = state.accumulated > 0 ? 1 : -1;
      state.accumulated = 0;
      state.allowed = false;
      settle(wheelStepTarget(live.current.committed, live.current.detents, direction));
    },
    [settle],
  );

  const gripElement = useRef<HTMLElement | null>(null);
  const ref = useCallback(
    (element: HTMLElement | null) => {
      gripElement.current?.removeEventListener("wheel", onWheel);
      gripElement.current = element;
      element?.addEventListener("wheel", onWheel, { passive: false });
    },
    [onWheel],
  );

  return {
    height: `${Math.round(shown * 100)}dvh`,
    transition: dragging ? FOLLOW : SETTLE,
    gripProps: { ref, onPointerDown },
  };
}
