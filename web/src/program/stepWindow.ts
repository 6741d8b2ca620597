export const WINDOW_ROWS = 5;

export interface WindowRange {
  start: number;
  end: number;
  earlier: number;
  more: number;
}

// Which rows a running program shows: the five up to its frontier, unless
// the user opened the whole list.
export function windowRange(count: number, frontier: number, windowed: boolean, open: boolean): WindowRange {
  if (!windowed || open || count <= WINDOW_ROWS) return { start: 0, end: count, earlier: 0, more: 0 };
  const start = Math.min(Math.max(0, frontier - (WINDOW_ROWS - 1)), count - WINDOW_ROWS);
  const end = start + WINDOW_ROWS;
  return { start, end, earlier: start, more: count - end };
}
