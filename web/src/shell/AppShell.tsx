import { useCallback, useEffect, useMemo, useState, type MouseEvent } from "react";
import { fetchShareLink, listWorlds, updateScene, type SceneNode, type UserRecord } from "../api/resources";
import { BUILT_IN_SERVICE_URL } from "../config";
import { openExternal } from "../native/commandInterface";
import { CreateSheet } from "../sheets/CreateSheet";
import { MembersSheet } from "../sheets/MembersSheet";
import { SearchSheet } from "../sheets/SearchSheet";
import { SettingsSheet } from "../sheets/SettingsSheet";
import { UsageSheet } from "../sheets/UsageSheet";
import { useContextMenu } from "../ui/contextMenu";
import { Glyph } from "../ui/glyphs/glyphs";
import { useToast } from "../ui/toast";
import { navigateTo, readPathSlugs, usePathSlugs, useQueryParam } from "../view/viewState";
import { AccountMenu } from "./AccountMenu";
import { ScenePane } from "../scene/ScenePane";
import { SceneList } from "./SceneList";
import { useSceneList } from "./useSceneList";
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

// The world's sheets; only one is open at a time. Search lives in the address.
type ShellSheet =
  | { kind: "worldSettings" }
  | { kind: "sceneSettings"; scene: SceneNode }
  | { kind: "members" }
  | { kind: "usage" }
  | { kind: "create"; create: "world" | "scene" };

const merged = (list: SceneNode[], updated: SceneNode) => list.map((n) => (n.id === updated.id ? { ...n, ...updated } : n));

export function AppShell({ user, onSignOut }: { user: UserRecord; onSignOut: () => void }) {
  const { worldSlug, sceneSlug } = usePathSlugs();
  const [worlds, setWorlds] = useState<SceneNode[] | null>(null);
  const [worldError, setWorldError] = useState<string | null>(null);
  const [worldMenuOpen, setWorldMenuOpen] = useState(false);
  const [sheet, setSheet] = useState<ShellSheet | null>(null);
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
  const sceneList = useSceneList(currentWorld?.id ?? null);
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
        // An address naming a world this user does not have counts as the
        // root as well: after signing in as someone else at another user's
        // world, the app would otherwise show "No worlds".
        const named = readPathSlugs().worldSlug;
        if (!isHomePath() && list.some((w) => w.slug === named)) return;
        const lastId = localStorage.getItem(LAST_WORLD_KEY);
        const world = list.find((w) => w.id === lastId) ?? list[0];
        if (world?.slug) {
          navigateTo(world.slug, null, { replace: true });
          rememberWorld(world);
        }
      },
      (e: Error) => alive && setWorldError(e.message),
    );
    return () => {
      alive = false;
    };
  }, []);

  // A world opened without a scene shows its first scene, once the list
  // that belongs to that world is in.
  useEffect(() => {
    if (!currentWorld?.slug || sceneSlug || !sceneList.loaded || sceneList.worldId !== currentWorld.id) return;
    const first = scenes?.[0];
    if (first?.slug) navigateTo(currentWorld.slug, first.slug, { replace: true });
  }, [currentWorld, sceneSlug, sceneList.loaded, sceneList.worldId, scenes]);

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
    const { reload, edit } = sceneList;
    edit((list) => list.filter((s) => s.id !== scene.id));
    if (scene.id === currentScene?.id && currentWorld?.slug) navigateTo(currentWorld.slug, null);
    updateScene(scene.id, { isArchived: true }).catch(() => {
      toast("Couldn't archive scene");
      reload().catch(() => {});
    });
  };

  const sceneMenu = (event: MouseEvent, scene: SceneNode) =>
    openMenu(event, [
      { label: "Settings", icon: <Glyph name="gearshape" size={14} />, onSelect: () => setSheet({ kind: "sceneSettings", scene }) },
      { label: "Share", icon: <Glyph name="link.circle.fill" size={14} />, onSelect: () => void shareScene(scene) },
      { type: "separator" },
      { label: "Archive", icon: <Glyph name="shippingbox" size={14} />, danger: true, onSelect: () => archiveScene(scene) },
    ]);

  const whatsNew = () => {
    openExternal(`${BUILT_IN_SERVICE_URL}/changelog`).catch((e) => console.error("[opener]", e));
  };

  const created = (node: SceneNode, kind: "world" | "scene") => {
    if (kind === "world") {
      setWorlds((list) => [node, ...(list ?? [])]);
      if (node.slug) navigateTo(node.slug, null);
    } else {
      sceneList.reload().catch(() => {});
      if (currentWorld?.slug && node.slug) navigateTo(currentWorld.slug, node.slug);
    }
    setSheet(null);
  };

  const { edit: editScenes } = sceneList;
  const mergeSceneUpdate = useCallback((updated: SceneNode) => editScenes((list) => merged(list, updated)), [editScenes]);
  const closeAccount = useCallback(() => setAccountOpen(false), []);
  const closeSheet = useCallback(() => setSheet(null), []);
  const worldSheet = currentWorld && sheet ? sheet.kind : null;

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
            setSheet({ kind: "create", create: "world" });
          }}
          onWorldSettings={() => {
            setWorldMenuOpen(false);
            setSheet({ kind: "worldSettings" });
          }}
          onNewScene={() => setSheet({ kind: "create", create: "scene" })}
        />
        <SceneList
          scenes={scenes}
          loading={worldError === null && sceneList.loading}
          error={worldError ?? sceneList.error}
          currentId={currentScene?.id ?? null}
          onChoose={chooseScene}
          onMenu={sceneMenu}
        />
        <AccountMenu
          user={user}
          open={accountOpen}
          onToggle={() => setAccountOpen((o) => !o)}
          onClose={closeAccount}
          onSettings={() => currentWorld && setSheet({ kind: "worldSettings" })}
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
          <ScenePane
            key={currentScene.id}
            sceneId={currentScene.id}
            worldId={currentWorld.id}
            onOpenSidebar={drawer.show}
            onSceneUpdated={mergeSceneUpdate}
          />
        ) : (
          <div className="empty-state">
            <p className="muted">Select a scene to get started.</p>
            <button type="button" className="button narrow-only" onClick={drawer.show}>
              Show scenes
            </button>
          </div>
        )}
      </main>

      <SettingsSheet
        scene={worldSheet === "worldSettings" ? currentWorld : null}
        onClose={closeSheet}
        onUpdated={(updated) => setWorlds((list) => list && merged(list, updated))}
        onOpenMembers={() => setSheet({ kind: "members" })}
        onOpenUsage={() => setSheet({ kind: "usage" })}
      />
      <SettingsSheet
        scene={sheet?.kind === "sceneSettings" ? sheet.scene : null}
        onClose={closeSheet}
        onUpdated={mergeSceneUpdate}
      />
      <MembersSheet scene={worldSheet === "members" ? currentWorld : null} onClose={closeSheet} />
      <UsageSheet scene={worldSheet === "usage" ? currentWorld : null} isRoot onClose={closeSheet} />
      <SearchSheet open={!!search} onClose={closeSearch} />
      {sheet?.kind === "create" && (sheet.create === "world" || currentWorld) && (
        <CreateSheet
          open
          parentId={sheet.create === "scene" ? currentWorld?.id : undefined}
          onClose={closeSheet}
          onCreated={(node) => created(node, sheet.create)}
        />
      )}
    </div>
  );
}
