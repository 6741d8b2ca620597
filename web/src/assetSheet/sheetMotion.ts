// Where the asset sheet's animations start: a tile grows into the sheet, and
// the sheet moves between its zoomed and docked forms.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const OPEN_MOTION = { duration: 340, easing: "cubic-bezier(.22, 1.12, .36, 1)" };
export const CLOSE_MOTION = { duration: 300, easing: "cubic-bezier(.3, .8, .4, 1)" };
export const SWITCH_MOTION = OPEN_MOTION;

const centre = (box: Box) => ({ x: box.left + box.width / 2, y: box.top + box.height / 2 });

// The sheet drawn over its tile; without a tile, a slight zoom.
export function tileTransform(tile: Box | null, sheet: Box): string {
  if (!tile || tile.width === 0 || sheet.width === 0) return "scale(0.97)";
  const from = centre(tile);
  const to = centre(sheet);
  const scale = Math.max(0.05, tile.width / sheet.width);
  return `translate(${from.x - to.x}px, ${from.y - to.y}px) scale(${scale})`;
}

const empty = (box: Box) => box.width === 0 || box.height === 0;

// The sheet drawn where it was before a switch; null when either place is empty.
export function switchTransform(before: Box, after: Box): string | null {
  if (empty(before) || empty(after)) return null;
  const from = centre(before);
  const to = centre(after);
  return `translate(${from.x - to.x}px, ${from.y - to.y}px) scale(${before.width / after.width}, ${before.height / after.height})`;
}
