import { useEffect, useMemo, useState } from "react";
import { AssetGrid } from "../grid/AssetGrid";
import type { SceneAsset } from "../grid/asset";
import { AssetSheet } from "../assetSheet/AssetSheet";
import { Glyph } from "../ui/glyphs/glyphs";
import { publicStreamUrl, readPublicScene, shareTokenFromPath, staleHead } from "./publicScene";
import "./publicScene.css";

// Reloads the page once the scene has moved on from what it shows.
function useLiveReload(sceneId: string, enabled: boolean): void {
  useEffect(() => {
    const token = shareTokenFromPath(window.location.pathname);
    if (!enabled || !token || !sceneId) return;
    const source = new EventSource(publicStreamUrl(sceneId, token));
    let first: string | null = null;
    source.onmessage = (event: MessageEvent<string>) => {
      const seen = staleHead(first, event.data);
      first = seen.first;
      if (seen.stale) {
        source.close();
        window.location.reload();
      }
    };
    return () => source.close();
  }, [sceneId, enabled]);
}

// A scene opened through its share link: the same grid, read-only, with no
// account behind it.
export function PublicScenePage({ data }: { data: unknown }) {
  const scene = useMemo(() => readPublicScene(data, window.location.search), [data]);
  const [open, setOpen] = useState<SceneAsset | null>(null);
  useLiveReload(scene?.id ?? "", !!scene?.live);
  if (!scene) return null;

  const count = scene.assets.length;
  if (scene.preview) {
    return (
      <div className="public-scene-page preview">
        <div className="public-card">
          <div className="public-card-head">
            <span className="public-card-glyph" style={{ color: scene.tint ? `#${scene.tint.replace(/^#/, "")}` : undefined }}>
              <Glyph name={scene.icon || "cube"} size={28} />
            </span>
            <div className="public-card-text">
              <h1 className="public-title">{scene.name}</h1>
              {scene.description && <p className="public-description">{scene.description}</p>}
              <span className="public-count">
                {count} {count === 1 ? "asset" : "assets"}
              </span>
            </div>
          </div>
          {count > 0 ? <AssetGrid assets={scene.assets} readOnly /> : <p className="public-empty">Nothing to show yet.</p>}
        </div>
      </div>
    );
  }

  return (
    <div className="public-scene-page">
      <header className="public-header">
        <h1 className="public-title">{scene.name}</h1>
      </header>
      <main className="public-body">
        {count > 0 ? (
          <AssetGrid assets={scene.assets} readOnly onSelect={setOpen} />
        ) : (
          <p className="public-empty">Nothing to show here yet.</p>
        )}
      </main>
      <AssetSheet asset={open} readOnly onClose={() => setOpen(null)} />
    </div>
  );
}
