import type { SceneRecord } from "../api/sync";
import { viewConfigOf, type SceneAsset } from "../grid/asset";
import { assetsOf } from "./sceneRecord";

export interface ReorderUpdate {
  asset_id: string;
  view_config: Record<string, unknown>;
}

// Every asset named in the order takes its position as `sort_order`; only
// those whose value changed are sent (no value at all counts as -1).
export function reorderScene(scene: SceneRecord, order: readonly string[]): { scene: SceneRecord; updates: ReorderUpdate[] } {
  const position = new Map(order.map((id, i) => [id, i]));
  const updates: ReorderUpdate[] = [];
  const assets = assetsOf(scene).map((asset) => {
    const next = position.get(asset.id);
    if (next === undefined) return asset;
    const config = viewConfigOf(asset);
    const old = typeof config.sort_order === "number" ? config.sort_order : -1;
    const view_config = { ...config, sort_order: next };
    if (old !== next) updates.push({ asset_id: asset.id, view_config });
    return { ...asset, view_config };
  });
  return { scene: { ...scene, assets }, updates };
}

export function patchAsset(scene: SceneRecord, assetId: string, patch: (asset: SceneAsset) => SceneAsset): SceneRecord {
  return { ...scene, assets: assetsOf(scene).map((a) => (a.id === assetId ? patch(a) : a)) };
}

export function withViewConfig(asset: SceneAsset, change: Record<string, unknown>): SceneAsset {
  return { ...asset, view_config: { ...viewConfigOf(asset), ...change } };
}

export function withoutAsset(scene: SceneRecord, assetId: string): SceneRecord {
  return { ...scene, assets: assetsOf(scene).filter((a) => a.id !== assetId) };
}
