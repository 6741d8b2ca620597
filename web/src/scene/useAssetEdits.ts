import { useMemo } from "react";
import { removeAsset, reorderAssets, setAssetLayer, updateAssetViewConfig } from "../api/sceneAssets";
import { viewConfigOf, type SceneAsset } from "../grid/asset";
import { TILE_SIZES, type TileSizeName } from "../grid/tileSizes";
import { patchAsset, reorderScene, withoutAsset, withViewConfig } from "./sceneEdits";
import type { SceneRecordState } from "./useSceneRecord";

export interface AssetEdits {
  reorder: (order: string[]) => void;
  resize: (asset: SceneAsset, size: TileSizeName) => void;
  setInteractive: (asset: SceneAsset, interactive: boolean) => void;
  setHideTitle: (asset: SceneAsset, hide: boolean) => void;
  setShareHidden: (asset: SceneAsset, hide: boolean) => void;
  remove: (asset: SceneAsset) => void;
}

const ignore = () => {};

// Edits show at once and the request follows. A failed request leaves the
// edit in place until the next refresh or live record, except a removal,
// which refreshes at once to bring the asset back.
export function useAssetEdits(sceneId: string, record: Pick<SceneRecordState, "update" | "refresh">): AssetEdits {
  const { update, refresh } = record;
  return useMemo(() => {
    // The record's own copy of the asset is the one changed and sent: the
    // caller's may be a render older.
    const changeViewConfig = (asset: SceneAsset, change: Record<string, unknown>) => {
      let viewConfig = { ...viewConfigOf(asset), ...change };
      update((scene) =>
        patchAsset(scene, asset.id, (a) => {
          const next = withViewConfig(a, change);
          viewConfig = viewConfigOf(next);
          return next;
        }),
      );
      updateAssetViewConfig(sceneId, asset.id, viewConfig).catch(ignore);
    };
    return {
      reorder: (order) => {
        let updates: ReturnType<typeof reorderScene>["updates"] = [];
        update((scene) => {
          const result = reorderScene(scene, order);
          updates = result.updates;
          return result.scene;
        });
        if (updates.length > 0) reorderAssets(sceneId, updates).catch(ignore);
      },
      resize: (asset, size) =>
        changeViewConfig(asset, { widget_size: TILE_SIZES[size].cols, widget_rows: TILE_SIZES[size].rows }),
      setInteractive: (asset, interactive) => changeViewConfig(asset, { interactive }),
      setHideTitle: (asset, hide) => changeViewConfig(asset, { hide_title: hide }),
      setShareHidden: (asset, hide) => {
        const layer = hide ? "private" : null;
        update((scene) => patchAsset(scene, asset.id, (a) => ({ ...a, layer_slug: layer })));
        setAssetLayer(sceneId, asset.id, layer).catch(ignore);
      },
      remove: (asset) => {
        update((scene) => withoutAsset(scene, asset.id));
        removeAsset(sceneId, asset.id).catch(() => void refresh());
      },
    };
  }, [sceneId, update, refresh]);
}
