import { useMemo, useState } from "react";
import { ContextMenuProvider } from "../ui/contextMenu";
import { Glyph } from "../ui/glyphs/glyphs";
import { WorldBadge } from "../shell/WorldBadge";
import { SearchSheet } from "../sheets/SearchSheet";
import { closeSearch, useSearchShortcut } from "../shell/useSearchShortcut";
import { useQueryParam } from "../view/viewState";
import { ScenePane } from "../scene/ScenePane";
import { DEMO_SCENE_LIST, DEMO_WORLD, EMPTY_DEMO_SCENE, FULL_DEMO_SCENE } from "./demoScenes";

// A page to look at without a service: sample data, nothing responds to
// clicks except the drawer and the search shortcut.
export function DemoShell() {
  const query = useMemo(() => new URLSearchParams(window.location.search), []);
  const scene = query.get("empty") === "1" ? EMPTY_DEMO_SCENE : FULL_DEMO_SCENE;
  const bare = query.has("bare");
  const [drawerOpen, setDrawerOpen] = useState(false);
  const [search] = useQueryParam("search");
  useSearchShortcut();

  const pane = (
    <ScenePane
      key={scene.id}
      sceneId={scene.id}
      worldId={DEMO_WORLD.id}
      fixture={scene}
      onOpenSidebar={bare ? undefined : () => setDrawerOpen(true)}
    />
  );

  // The pane's menus need their provider; the demo has no toasts.
  return (
    <ContextMenuProvider>
      {bare ? (
        <div className="demo-stage">{pane}</div>
      ) : (
        <div className={"app-shell" + (drawerOpen ? " drawer-open" : "")}>
          <aside className="sidebar" aria-label="Sidebar">
            <div className="world-picker">
              <div className="world-picker-row">
                <div className="world-picker-button">
                  <WorldBadge world={DEMO_WORLD} />
                  <span className="world-picker-name">{DEMO_WORLD.name}</span>
                </div>
              </div>
            </div>
            <nav className="scene-list" aria-label="Scenes">
              <div className="sidebar-label">Scenes</div>
              {DEMO_SCENE_LIST.map((s) => (
                <div key={s.id} className={"scene-row" + (s.name === scene.name ? " current" : "")}>
                  <span className="scene-row-glyph" style={{ color: `#${s.tint}` }}>
                    <Glyph name={s.icon_name} size={20} />
                  </span>
                  <span className="scene-row-text">
                    <span className="scene-row-name">{s.name}</span>
                    <span className="scene-row-description">{s.description}</span>
                  </span>
                </div>
              ))}
            </nav>
            <div className="account">
              <div className="account-button">
                <span className="avatar" style={{ width: 28, height: 28, fontSize: 11, background: "hsl(210, 38%, 30%)" }}>
                  DU
                </span>
                <span className="account-text">
                  <span className="account-name">Demo user</span>
                </span>
              </div>
            </div>
          </aside>
          <button
            type="button"
            className="drawer-scrim"
            aria-label="Close scenes"
            tabIndex={drawerOpen ? 0 : -1}
            onClick={() => setDrawerOpen(false)}
          />
          <main className="main-pane">{pane}</main>
        </div>
      )}
      <SearchSheet open={!!search} onClose={closeSearch} />
    </ContextMenuProvider>
  );
}
