import { useCallback, useEffect, useMemo, useState, type MouseEvent } from "react";
import { fetchShareLink, listChildren, listWorlds, updateScene, type SceneNode, type UserRecord } from "../api/resources";
import { BUILT_IN_SERVICE_URL } from "../config";
import { openExternal } from "../native/bridge";
import { useContextMenu } from "../ui/contextMenu";
import { Glyph } from "../ui/glyphs/glyphs";
import { useToast } from "../ui/toast";
import { navigateTo, usePathSlugs, useQueryParam } from "../view/viewState";
import { AccountMenu } from "./AccountMenu";
import { SHEET_DETENTS, Sheet } from "./PlaceholderSheet";
import { ScenePane } from "../scene/ScenePane";
import { SceneList } from "./SceneList";
import { useSidebarResize } from "./sidebarWidth";
import { useDrawer } from "./useDrawer";
import { closeSearch, useSearchShortcut } from "./useSearchShortcut";
import { WorldPicker } from "./WorldPicker";
import { STORAGE_KEYS } from "../storageKeys";

const LAST_WORLD_KEY = STORAGE_KEYS.lastWorld;

function rememberWorld(world: SceneNode): void {
  try {
    localStorage.setItem(LAST_WORLD_KEY, world.id);
  } catch {
    // Only a convenience for the next start.
  }
}

// The desktop window opens the page at its own address, "/index.html": that
// is the app's root too, or the signed-in window would never leave "No worlds".
function isHomePath(): boolean {
  const trimmed = window.location.pathname.replace(/^\/+|\/+$/g, "");
  return trimmed === "" || trimmed === "home" || trimmed === "index.html";
}

interface SceneListState {
  worldId: string | null;
  scenes: SceneNode[] | null;
}

export function AppShell({ user, onSignOut }: { user: UserRecord; onSignOut: () => void }) {
  const { worldSlug, sceneSlug } = usePathSlugs();
  const [worlds, setWorlds] = useState<SceneNode[] | null>(null);
  const [sceneList, setSceneList] = useState<SceneListState>({ worldId: null, scenes: null });
  const [error, setError] = useState<string | null>(null);
  const [worldMenuOpen, setWorldMenuOpen] = useState(false);
  const [worldSettingsOpen, setWorldSettingsOpen] = useState(false);
  const [membersOpen, setMembersOpen] = useState(false);
  const [usageOpen, setUsageOpen] = useState(false);
  const [sceneSettings, setSceneSettings] = useState<SceneNode | null>(null);
  const [createKind, setCreateKind] = useState<"world" | "scene" | null>(null);
  const [accountOpen, setAccountOpen] = useState(false);
  const [search] = useQueryParam("search");
  const { width, dividerProps } = useSidebarResize();
  const drawer = useDrawer(worldSlug, sceneSlug);
  const openMenu = useContextMenu().open;
  const toast = useToast();
  useSearchShortcut();

  const currentWorld = useMemo(
    () => (worldSlug && worlds ? (worlds.find((w) => w.slug === worldSlug) ?? null) : null),
    [worlds, worldSlug],
  );
  const scenes = sceneList.scenes;
  const currentScene = useMemo(
    () => (sceneSlug && scenes ? (scenes.find((s) => s.slug === sceneSlug) ?? null) : null),
    [scenes, sceneSlug],
  );

  useEffect(() => {
    let alive = true;
    listWorlds().then(
      (list) => {
        if (!alive) return;
        setWorlds(list);
        if (!isHomePath()) return;
        const lastId = localStorage.getItem(LAST_WORLD_KEY);
        const world = list.find((w) => w.id === lastId) ?? list[0];
        if (world?.slug) {
          navigateTo(world.slug, null, { replace: true });
          rememberWorld(world);
        }
      },
      (e: Error) => alive && setError(e.message),
    );
    return () => {
      alive = false;
    };
  }, []);

  const loadScenes = useCallback((worldId: string, showLoading: boolean) => {
    if (showLoading) setSceneList({ worldId, scenes: null });
    return listChildren(worldId).then((list) => {
      setSceneList((old) => (old.worldId === worldId ? { worldId, scenes: list } : old));
    });
  }, []);

  const currentWorldId = currentWorld?.id ?? null;
  useEffect(() => {
    if (!currentWorldId) return;
    setError(null);
    let alive = true;
    setSceneList({ worldId: currentWorldId, scenes: null });
    listChildren(currentWorldId).then(
      (list) => alive && setSceneList({ worldId: currentWorldId, scenes: list }),
      (e: Error) => alive && setError(e.message),
    );
    return () => {
      alive = false;
    };
  }, [currentWorldId]);

  // A world opened without a scene shows its first scene, once the list
  // that belongs to that world is in.
  useEffect(() => {
    if (!currentWorld?.slug || sceneSlug || sceneList.worldId !== currentWorld.id || !sceneList.scenes) return;
    const first = sceneList.scenes[0];
    if (first?.slug) navigateTo(currentWorld.slug, first.slug, { replace: true });
  }, [currentWorld, sceneSlug, sceneList]);

  const chooseWorld = (world: SceneNode) => {
    setWorldMenuOpen(false);
    if (!world.slug) return;
    navigateTo(world.slug, null);
    rememberWorld(world);
  };

  const chooseScene = (scene: SceneNode) => {
    if (currentWorld?.slug && scene.slug) navigateTo(currentWorld.slug, scene.slug);
  };

  const shareScene = async (scene: SceneNode) => {
    try {
      const { url } = await fetchShareLink(scene.id);
      await navigator.clipboard.writeText(url);
      toast("Share link copied");
    } catch {
      toast("Couldn't create share link");
    }
  };

  const archiveScene = (scene: SceneNode) => {
    const worldId = sceneList.worldId;
    setSceneList((old) => ({ ...old, scenes: old.scenes?.filter((s) => s.id !== scene.id) ?? null }));
    if (scene.id === currentScene?.id && currentWorld?.slug) navigateTo(currentWorld.slug, null);
    updateScene(scene.id, { isArchived: true }).catch(() => {
      toast("Couldn't archive scene");
      if (worldId) loadScenes(worldId, false).catch(() => {});
    });
  };

  const sceneMenu = (event: MouseEvent, scene: SceneNode) =>
    openMenu(event, [
      { label: "Settings", icon: <Glyph name="gearshape" size={14} />, onSelect: () => setSceneSettings(scene) },
      { label: "Share", icon: <Glyph name="link.circle.fill" size={14} />, onSelect: () => void shareScene(scene) },
      { type: "separator" },
      { label: "Archive", icon: <Glyph name="shippingbox" size={14} />, danger: true, onSelect: () => archiveScene(scene) },
    ]);

  const whatsNew = () => {
    openExternal(`${BUILT_IN_SERVICE_URL}/changelog`).catch((e) => console.error("[opener]", e));
  };

  const closeAccount = useCallback(() => setAccountOpen(false), []);
  const closeWorldSettings = useCallback(() => setWorldSettingsOpen(false), []);
  const closeMembers = useCallback(() => setMembersOpen(false), []);
  const closeUsage = useCallback(() => setUsageOpen(false), []);
  const closeSceneSettings = useCallback(() => setSceneSettings(null), []);
  const closeCreate = useCallback(() => setCreateKind(null), []);

  const scenesLoading = !!currentWorld && error === null && (sceneList.worldId !== currentWorld.id || !scenes);

  return (
    <div className={"app-shell" + (drawer.open ? " drawer-open" : "")} style={{ ["--sidebar-w" as string]: `${width}px` }}>
      <aside className="sidebar" aria-label="Sidebar">
        <WorldPicker
          worlds={worlds}
          current={currentWorld}
          menuOpen={worldMenuOpen}
          onToggleMenu={() => setWorldMenuOpen((o) => !o)}
          onChoose={chooseWorld}
          onNewWorld={() => {
            setWorldMenuOpen(false);
            setCreateKind("world");
          }}
          onWorldSettings={() => {
            setWorldMenuOpen(false);
            setWorldSettingsOpen(true);
          }}
          onNewScene={() => setCreateKind("scene")}
        />
        <SceneList
          scenes={currentWorld ? (sceneList.worldId === currentWorld.id ? scenes : null) : scenes}
          loading={scenesLoading}
          error={error}
          currentId={currentScene?.id ?? null}
          onChoose={chooseScene}
          onMenu={sceneMenu}
        />
        <AccountMenu
          user={user}
          open={accountOpen}
          onToggle={() => setAccountOpen((o) => !o)}
          onClose={closeAccount}
          onSettings={() => currentWorld && setWorldSettingsOpen(true)}
          onWhatsNew={whatsNew}
          onSignOut={onSignOut}
        />
      </aside>
      <div className="sidebar-divider" role="separator" aria-orientation="vertical" {...dividerProps} />
      <button
        type="button"
        className="drawer-scrim"
        aria-label="Close scenes"
        tabIndex={drawer.open ? 0 : -1}
        onClick={drawer.close}
      />
      <main className="main-pane">
        {currentScene && currentWorld ? (
          <ScenePane key={currentScene.id} sceneId={currentScene.id} worldId={currentWorld.id} onOpenSidebar={drawer.show} />
        ) : (
          <div className="empty-state">
            <p className="muted">Select a scene to get started.</p>
            <button type="button" className="button narrow-only" onClick={drawer.show}>
              Show scenes
            </button>
          </div>
        )}
      </main>

      {worldSettingsOpen && currentWorld && (
        <Sheet title="World settings" {...SHEET_DETENTS.settings} onClose={closeWorldSettings}>
          <div className="sheet-actions">
            <button type="button" className="button" onClick={() => setMembersOpen(true)}>
              Members
            </button>
            <button type="button" className="button" onClick={() => setUsageOpen(true)}>
              Usage
            </button>
          </div>
        </Sheet>
      )}
      {sceneSettings && <Sheet title="Scene settings" {...SHEET_DETENTS.settings} onClose={closeSceneSettings} />}
      {membersOpen && currentWorld && <Sheet title="Members" {...SHEET_DETENTS.members} onClose={closeMembers} />}
      {usageOpen && currentWorld && <Sheet title="Usage" {...SHEET_DETENTS.usage} onClose={closeUsage} />}
      {search && <Sheet title="Search" {...SHEET_DETENTS.search} onClose={closeSearch} />}
      {createKind && (
        <Sheet title={createKind === "world" ? "New world" : "New scene"} {...SHEET_DETENTS.create} onClose={closeCreate} />
      )}
    </div>
  );
}
