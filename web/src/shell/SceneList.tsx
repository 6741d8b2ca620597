import type { MouseEvent } from "react";
import type { SceneNode } from "../api/resources";
import { Glyph } from "../ui/glyphs/glyphs";
import { tintColor } from "./WorldBadge";

interface SceneListProps {
  scenes: SceneNode[] | null;
  loading: boolean;
  error: string | null;
  currentId: string | null;
  onChoose: (scene: SceneNode) => void;
  onMenu: (event: MouseEvent, scene: SceneNode) => void;
}

export function SceneList({ scenes, loading, error, currentId, onChoose, onMenu }: SceneListProps) {
  return (
    <nav className="scene-list" aria-label="Scenes">
      <div className="sidebar-label">Scenes</div>
      {error !== null ? (
        <div className="error">{error}</div>
      ) : loading ? (
        Array.from({ length: 5 }, (_, i) => (
          <div key={i} className="scene-row placeholder" aria-hidden="true">
            <span className="skel" style={{ width: 26, height: 26 }} />
            <span className="skel" style={{ flex: 1, height: 12 }} />
          </div>
        ))
      ) : (
        scenes?.map((scene) => (
          <button
            key={scene.id}
            type="button"
            className={"scene-row" + (scene.id === currentId ? " current" : "")}
            aria-current={scene.id === currentId ? "page" : undefined}
            onClick={() => onChoose(scene)}
            onContextMenu={(e) => onMenu(e, scene)}
          >
            <span className="scene-row-glyph" style={{ color: tintColor(scene.tint) ?? "var(--muted)" }}>
              <Glyph name={scene.icon_name} size={20} />
            </span>
            <span className="scene-row-text">
              <span className="scene-row-name">{scene.name}</span>
              {scene.description && <span className="scene-row-description">{scene.description}</span>}
            </span>
          </button>
        ))
      )}
    </nav>
  );
}
