import type { Placement } from "./layoutTiles";

export interface Drawn {
  // Where each tile is drawn now.
  byId: Map<string, Placement>;
  // Tiles whose moves happen out of sight: they jump instead of gliding.
  jumping: Set<string>;
  // Tiles drawn short of the place the layout gives them, oldest first.
  behind: string[];
}

export function samePlace(a: Placement, b: Placement): boolean {
  return a.col === b.col && a.row === b.row && a.cols === b.cols && a.rows === b.rows;
}

// Where each tile is drawn after the layout changed. A tile that did not move
// keeps its placement object, so only the tiles that moved draw again. Of
// those, only the ones the user can see glide; the others jump, and while
// `defer` holds they stay where they were drawn until caught up: one change of
// order may move hundreds of tiles out of sight, and no single frame should
// carry them all.
export function drawPlacements(
  placements: readonly Placement[],
  before: Pick<Drawn, "byId" | "jumping">,
  shows: (from: Placement, to: Placement) => boolean,
  defer: boolean,
): Drawn {
  const byId = new Map<string, Placement>();
  const jumping = new Set<string>();
  const behind: string[] = [];
  for (const p of placements) {
    const old = before.byId.get(p.id);
    if (!old) {
      byId.set(p.id, p);
    } else if (samePlace(old, p)) {
      byId.set(p.id, old);
      if (before.jumping.has(p.id)) jumping.add(p.id);
    } else if (shows(old, p)) {
      byId.set(p.id, p);
    } else {
      jumping.add(p.id);
      byId.set(p.id, defer ? old : p);
      if (defer) behind.push(p.id);
    }
  }
  return { byId, jumping, behind };
}

// The tiles left behind, up to `count` of them, drawn in their places.
export function catchUp(drawn: Drawn, placements: ReadonlyMap<string, Placement>, count: number): Drawn {
  const byId = new Map(drawn.byId);
  for (const id of drawn.behind.slice(0, count)) {
    const target = placements.get(id);
    if (target) byId.set(id, target);
  }
  return { byId, jumping: drawn.jumping, behind: drawn.behind.slice(count) };
}
