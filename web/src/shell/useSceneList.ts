import { useCallback, useEffect, useState } from "react";
import { listChildren, type SceneNode } from "../api/resources";

interface SceneListState {
  worldId: string | null;
  scenes: SceneNode[] | null;
  error: string | null;
}

// The current world's scenes: loaded whenever the world changes, reloaded on
// demand. A list always says which world it belongs to, so a late answer for
// a world left behind never shows under the next one.
export function useSceneList(worldId: string | null) {
  const [state, setState] = useState<SceneListState>({ worldId: null, scenes: null, error: null });

  const load = useCallback((id: string, showLoading: boolean) => {
    if (showLoading) setState({ worldId: id, scenes: null, error: null });
    return listChildren(id).then(
      (scenes) => setState((old) => (old.worldId === id ? { worldId: id, scenes, error: null } : old)),
      (e: Error) => {
        // A reload in the background keeps the list it has.
        if (showLoading) setState((old) => (old.worldId === id ? { ...old, error: e.message } : old));
        throw e;
      },
    );
  }, []);

  useEffect(() => {
    if (worldId) load(worldId, true).catch(() => {});
  }, [worldId, load]);

  const reload = useCallback(() => (worldId ? load(worldId, false) : Promise.resolve()), [worldId, load]);

  const edit = useCallback((change: (scenes: SceneNode[]) => SceneNode[]) => {
    setState((old) => (old.scenes ? { ...old, scenes: change(old.scenes) } : old));
  }, []);

  const forWorld = state.worldId === worldId;
  return {
    worldId: state.worldId,
    // While another world's list is still shown, this world's is loading.
    scenes: worldId && !forWorld ? null : state.scenes,
    error: forWorld ? state.error : null,
    loading: !!worldId && (!forWorld || (state.scenes === null && state.error === null)),
    loaded: !!worldId && forWorld && state.scenes !== null,
    reload,
    edit,
  };
}
