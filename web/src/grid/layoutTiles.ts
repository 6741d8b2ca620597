import { TILE_SIZES, type TileSizeName } from "./tileSizes";

export const GRID_ROWS = 400;
export const ROW_HEIGHT = 96;
export const GAP = 8;
export const WIDE_GRID_MIN_WIDTH = 900;

export interface Placement {
  id: string;
  col: number;
  row: number;
  cols: number;
  rows: number;
}

export function columnsFor(width: number): 4 | 8 {
  return width >= WIDE_GRID_MIN_WIDTH ? 8 : 4;
}

export function cellWidth(width: number, columns: number): number {
  return width <= 0 ? 0 : (width - GAP * (columns - 1)) / columns;
}

// First-fit packing into a bounded occupancy grid. Non-icon tiles go first;
// icons start below the lowest of them. A tile that finds no room is stacked
// under everything, without taking cells. A row's taken cells are the bits of
// one number (the grid has 4 or 8 columns), so a change of order under a drag
// packs hundreds of tiles well within a frame.
export function layoutTiles(tiles: readonly { id: string; size: TileSizeName }[], columns: number): Placement[] {
  const taken = new Uint32Array(GRID_ROWS);
  const full = 2 ** columns - 1;
  const placements: Placement[] = [];
  let lowest = 0;
  // Rows above this one are full; no scan needs to look at them again.
  let firstOpenRow = 0;

  const fits = (row: number, rows: number, mask: number) => {
    for (let r = row; r < row + rows; r++) if (taken[r]! & mask) return false;
    return true;
  };

  const place = (id: string, size: TileSizeName, startRow: number): number => {
    const cols = Math.min(TILE_SIZES[size].cols, columns);
    const rows = TILE_SIZES[size].rows;
    const span = 2 ** cols - 1;
    for (let row = Math.max(startRow, firstOpenRow); row < GRID_ROWS - rows; row++) {
      if (taken[row] === full) continue;
      for (let col = 0; col + cols <= columns; col++) {
        const mask = span << col;
        if (!fits(row, rows, mask)) continue;
        for (let r = row; r < row + rows; r++) taken[r]! |= mask;
        placements.push({ id, col, row, cols, rows });
        lowest = Math.max(lowest, row + rows);
        while (firstOpenRow < GRID_ROWS && taken[firstOpenRow] === full) firstOpenRow++;
        return row + rows;
      }
    }
    const row = lowest;
    placements.push({ id, col: 0, row, cols, rows });
    lowest = row + rows;
    return row + rows;
  };

  let belowWide = 0;
  for (const tile of tiles) if (tile.size !== "icon") belowWide = Math.max(belowWide, place(tile.id, tile.size, 0));
  for (const tile of tiles) if (tile.size === "icon") place(tile.id, tile.size, belowWide);
  return placements;
}

export function gridHeight(placements: readonly Placement[]): number {
  const rows = placements.reduce((n, p) => Math.max(n, p.row + p.rows), 0);
  return rows === 0 ? 0 : rows * ROW_HEIGHT + (rows - 1) * GAP;
}

// A placed tile's box in the grid, in pixels.
export function slotBox(placement: Placement, cell: number): { left: number; top: number; width: number; height: number } {
  return {
    left: placement.col * (cell + GAP),
    top: placement.row * (ROW_HEIGHT + GAP),
    width: placement.cols * cell + (placement.cols - 1) * GAP,
    height: placement.rows * ROW_HEIGHT + (placement.rows - 1) * GAP,
  };
}
