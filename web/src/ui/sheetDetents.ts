// Sizes are fractions of the viewport height; detents increase.

export const CLOSE_FRACTION_OF_FIRST_DETENT = 0.65;
export const WHEEL_STEP_PX = 60;
export const WHEEL_QUIET_MS = 140;
export const WHEEL_LINE_PX = 16;

export function nearestDetentIndex(size: number, detents: readonly number[]): number {
  let best = 0;
  for (let i = 1; i < detents.length; i++) {
    // Strictly closer only, so a tie keeps the earlier detent.
    if (Math.abs(detents[i] - size) < Math.abs(detents[best] - size)) best = i;
  }
  return best;
}

// Where a released drag settles: "close", or the detent it snaps to.
export function releaseTarget(size: number, detents: readonly number[]): number | "close" {
  if (size < CLOSE_FRACTION_OF_FIRST_DETENT * detents[0]) return "close";
  return detents[nearestDetentIndex(size, detents)];
}

// One wheel step from the committed size: +1 goes to the next larger detent.
export function wheelStepTarget(committed: number, detents: readonly number[], direction: 1 | -1): number | "close" {
  const index = nearestDetentIndex(committed, detents) + direction;
  if (index < 0) return "close";
  return detents[Math.min(index, detents.length - 1)];
}

export function dragSize(startSize: number, startY: number, y: number, viewportHeight: number): number {
  const size = startSize - (y - startY) / viewportHeight;
  return Math.min(0.98, Math.max(0, size));
}
