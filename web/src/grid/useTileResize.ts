import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { GAP, ROW_HEIGHT } from "./layoutTiles";
import { tileSize, type TileSizeName } from "./tileSizes";

export const MAX_RESIZE_ROWS = 4;

// The size a grip drag at (x, y) from the tile's top-left corner asks for.
export function sizeAt(x: number, y: number, cell: number, columns: number): TileSizeName {
  const cols = Math.min(columns, Math.max(1, Math.round((x + GAP) / (cell + GAP))));
  const rows = Math.min(MAX_RESIZE_ROWS, Math.max(1, Math.round((y + GAP) / (ROW_HEIGHT + GAP))));
  return tileSize(cols, rows);
}

interface Options {
  columns: number;
  cell: number;
  onResize: (assetId: string, size: TileSizeName) => void;
}

// The corner grip: the layout follows the live size at once; the owner
// hears of it only on release, and only when it changed.
export function useTileResize(options: Options) {
  const opts = useRef(options);
  opts.current = options;
  const [live, setLive] = useState<{ id: string; size: TileSizeName } | null>(null);

  const press = useCallback(
    (event: ReactPointerEvent<HTMLElement>, id: string, stored: TileSizeName, box: { left: number; top: number }) => {
      if (event.button !== 0) return;
      event.stopPropagation();
      event.preventDefault();
      const grip = event.currentTarget;
      const grid = grip.closest(".widget-grid")?.getBoundingClientRect();
      if (!grid) return;
      const pointerId = event.pointerId;
      grip.setPointerCapture?.(pointerId);
      let size = stored;
      setLive({ id, size });
      const move = (e: PointerEvent) => {
        if (e.pointerId !== pointerId) return;
        const { cell, columns } = opts.current;
        const next = sizeAt(e.clientX - grid.left - box.left, e.clientY - grid.top - box.top, cell, columns);
        if (next !== size) {
          size = next;
          setLive({ id, size });
        }
      };
      const end = (e: PointerEvent) => {
        if (e.pointerId !== pointerId) return;
        grip.removeEventListener("pointermove", move);
        grip.removeEventListener("pointerup", end);
        grip.removeEventListener("pointercancel", end);
        if (grip.hasPointerCapture?.(pointerId)) grip.releasePointerCapture(pointerId);
        setLive(null);
        if (size !== stored) opts.current.onResize(id, size);
      };
      grip.addEventListener("pointermove", move);
      grip.addEventListener("pointerup", end);
      grip.addEventListener("pointercancel", end);
    },
    [],
  );

  return { live, press };
}
