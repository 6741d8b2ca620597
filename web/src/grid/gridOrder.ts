import type { SceneAsset } from "./asset";
import { sortKey, storedSize, timeKey, type TileSizeName } from "./tileSizes";

// Icons always trail the other tiles; within each group the stored order,
// then age, then the owner's list decide.
export function gridOrder(assets: readonly SceneAsset[]): string[] {
  return assets
    .map((asset, index) => ({ asset, index, icon: storedSize(asset) === "icon" ? 1 : 0 }))
    .sort(
      (a, b) =>
        a.icon - b.icon ||
        sortKey(a.asset) - sortKey(b.asset) ||
        timeKey(a.asset) - timeKey(b.asset) ||
        a.index - b.index,
    )
    .map((entry) => entry.asset.id);
}

export function partitionIcons(order: readonly string[], sizeOf: (id: string) => TileSizeName | undefined): string[] {
  const wide: string[] = [];
  const icons: string[] = [];
  for (const id of order) (sizeOf(id) === "icon" ? icons : wide).push(id);
  return [...wide, ...icons];
}

// While a drag is under way the grid keeps its own order: ids that went away
// leave it and new ones join at the end.
export function keepOrder(current: readonly string[], ids: readonly string[]): string[] {
  const present = new Set(ids);
  const kept = current.filter((id) => present.has(id));
  const known = new Set(kept);
  return [...kept, ...ids.filter((id) => !known.has(id))];
}

export function moveTo(order: readonly string[], id: string, position: number): string[] {
  const rest = order.filter((other) => other !== id);
  rest.splice(position, 0, id);
  return rest;
}

export function sameIds(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}
