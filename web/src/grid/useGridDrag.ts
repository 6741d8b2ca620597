import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { flushSync } from "react-dom";
import { moveTo } from "./gridOrder";
import { GAP, ROW_HEIGHT, type Placement } from "./layoutTiles";

export const TOUCH_ARM_MS = 350;
export const TOUCH_SCROLL_PX = 8;
export const MOVE_STEP_PX = 6;

interface DragState {
  id: string;
  pointerId: number;
  element: HTMLElement;
  offsetX: number;
  offsetY: number;
  // The pointer, relative to the grid.
  x: number;
  y: number;
  lastClientX: number;
  lastClientY: number;
  pressX: number;
  pressY: number;
  cell: number;
  // The cell the order was last decided for: the order changes only when
  // the pointer enters another cell, never again while it rests in one.
  hoveredKey: string;
  // Whether the grid draws this tile as the dragged one yet.
  lifted: boolean;
  moved: boolean;
  armed: boolean;
  timer?: ReturnType<typeof setTimeout>;
}

interface Options {
  gridRef: RefObject<HTMLDivElement | null>;
  cell: number;
  columns: number;
  enabled: boolean;
  order: string[];
  placements: Placement[];
  setOrder: (order: string[]) => void;
  onActiveChange: (active: boolean) => void;
  onMoved: (order: string[]) => void;
  onTap: (assetId: string, target: Element | null) => void;
}

// The hovered cell of a pointer position, clamped into the grid.
export function hoveredCell(x: number, y: number, cell: number, columns: number): { col: number; row: number } {
  const col = Math.min(columns - 1, Math.max(0, Math.floor(x / (cell + GAP))));
  const row = Math.max(0, Math.floor(y / (ROW_HEIGHT + GAP)));
  return { col, row };
}

export function coveringTile(placements: readonly Placement[], col: number, row: number): Placement | undefined {
  return placements.find((p) => col >= p.col && col < p.col + p.cols && row >= p.row && row < p.row + p.rows);
}

function insideLink(target: EventTarget | null): boolean {
  return target instanceof Element && !!target.closest("a[href]");
}

// Pointer drag to reorder: a mouse or pen drags at once, a touch after a
// still press. The position follows every event; the grid redraws at most
// once per frame. The dragged tile follows the pointer through its own
// transform, written in the frame callback, so a move costs no render and no
// layout; React draws again only when the order changes.
export function useGridDrag(options: Options) {
  const opts = useRef(options);
  opts.current = options;
  const drag = useRef<DragState | null>(null);
  const frame = useRef(0);
  // Whether the drag that just ended moved: the click of that same gesture
  // must not open the tile. It holds only until that click has come, so a
  // later key press or Expand opens the tile again.
  const movedRef = useRef(false);
  const movedTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  // The dragged tile: the grid leaves its position to the frames.
  const [draggedId, setDraggedId] = useState<string | null>(null);

  const finish = useCallback(() => {
    const state = drag.current;
    if (!state) return;
    clearTimeout(state.timer);
    if (state.element.hasPointerCapture?.(state.pointerId)) state.element.releasePointerCapture(state.pointerId);
    drag.current = null;
    cancelAnimationFrame(frame.current);
    frame.current = 0;
    setDraggedId(null);
    opts.current.onActiveChange(false);
  }, []);

  useEffect(
    () => () => {
      finish();
      clearTimeout(movedTimer.current);
    },
    [finish],
  );

  const follow = (state: DragState) => {
    state.element.style.transform = `translate(${state.x - state.offsetX}px, ${state.y - state.offsetY}px)`;
  };

  const reorder = (state: DragState) => {
    const { placements, order, columns, setOrder } = opts.current;
    const { col, row } = hoveredCell(state.x, state.y, state.cell, columns);
    const key = `${col},${row}`;
    if (key === state.hoveredKey) return;
    state.hoveredKey = key;
    const hovered = coveringTile(placements, col, row);
    if (!hovered || hovered.id === state.id) return;
    const target = order.indexOf(hovered.id);
    if (target >= 0 && target !== order.indexOf(state.id)) flushSync(() => setOrder(moveTo(order, state.id, target)));
  };

  // Drawn inside the frame callback, so the tile is where the pointer is in
  // the very frame that follows the move.
  const draw = useCallback(() => {
    frame.current = 0;
    const state = drag.current;
    if (!state) return;
    // The new order first: laying it out reads the page, and nothing has
    // been written yet in this frame.
    if (state.moved) reorder(state);
    follow(state);
  }, []);

  const arm = (state: DragState) => {
    state.armed = true;
    state.element.setPointerCapture?.(state.pointerId);
  };

  const press = useCallback(
    (event: ReactPointerEvent<HTMLElement>, id: string, box: { left: number; top: number }) => {
      const { enabled, gridRef, cell, onActiveChange } = opts.current;
      if (!enabled || event.button !== 0 || insideLink(event.target) || !gridRef.current) return;
      if (drag.current) finish();
      const grid = gridRef.current.getBoundingClientRect();
      const x = event.clientX - grid.left;
      const y = event.clientY - grid.top;
      const state: DragState = {
        id,
        pointerId: event.pointerId,
        element: event.currentTarget,
        offsetX: x - box.left,
        offsetY: y - box.top,
        x,
        y,
        lastClientX: event.clientX,
        lastClientY: event.clientY,
        pressX: event.clientX,
        pressY: event.clientY,
        cell,
        hoveredKey: "",
        lifted: false,
        moved: false,
        armed: false,
      };
      drag.current = state;
      onActiveChange(true);
      if (event.pointerType === "touch") {
        state.timer = setTimeout(() => {
          if (drag.current === state) arm(state);
        }, TOUCH_ARM_MS);
      } else {
        arm(state);
      }
    },
    [finish],
  );

  const onPointerMove = useCallback(
    (event: ReactPointerEvent<HTMLElement>) => {
      const state = drag.current;
      if (!state || event.pointerId !== state.pointerId) return;
      if (!state.armed) {
        if (Math.hypot(event.clientX - state.pressX, event.clientY - state.pressY) > TOUCH_SCROLL_PX) finish();
        return;
      }
      const grid = opts.current.gridRef.current?.getBoundingClientRect();
      if (!grid) return;
      if (Math.hypot(event.clientX - state.lastClientX, event.clientY - state.lastClientY) >= MOVE_STEP_PX) state.moved = true;
      state.lastClientX = event.clientX;
      state.lastClientY = event.clientY;
      state.x = event.clientX - grid.left;
      state.y = event.clientY - grid.top;
      if (!state.lifted) {
        // The grid stops placing the tile in this very task, so no frame
        // shows it anywhere but under the pointer.
        state.lifted = true;
        flushSync(() => setDraggedId(state.id));
        follow(state);
      }
      if (!frame.current) frame.current = requestAnimationFrame(draw);
    },
    [draw, finish],
  );

  const onPointerEnd = useCallback(
    (event: ReactPointerEvent<HTMLElement>) => {
      const state = drag.current;
      if (!state || event.pointerId !== state.pointerId) return;
      const moved = state.moved;
      // A pending frame may still owe the order its last step.
      if (frame.current && moved) draw();
      const order = opts.current.order;
      finish();
      if (moved) {
        movedRef.current = true;
        // The click follows the release within the same task.
        clearTimeout(movedTimer.current);
        movedTimer.current = setTimeout(() => (movedRef.current = false));
        opts.current.onMoved(order);
      } else {
        // A release and a cancel count alike; a cancel may carry no position
        // of its own, so there the last one seen counts.
        const cancelled = event.type === "pointercancel";
        const x = cancelled ? state.lastClientX : event.clientX;
        const y = cancelled ? state.lastClientY : event.clientY;
        opts.current.onTap(state.id, document.elementFromPoint(x, y));
      }
    },
    [draw, finish],
  );

  // An armed touch drag owns the finger: the page must not scroll under it.
  useEffect(() => {
    const grid = options.gridRef.current;
    if (!grid) return;
    const hold = (e: TouchEvent) => {
      if (drag.current?.armed) e.preventDefault();
    };
    grid.addEventListener("touchmove", hold, { passive: false });
    return () => grid.removeEventListener("touchmove", hold);
  }, [options.gridRef]);

  return {
    press,
    draggedId,
    movedRef,
    gridHandlers: { onPointerMove, onPointerUp: onPointerEnd, onPointerCancel: onPointerEnd },
  };
}
