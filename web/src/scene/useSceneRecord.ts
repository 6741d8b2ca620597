import { useCallback, useEffect, useRef, useState } from "react";
import { useSceneLiveStream } from "../api/liveStream";
import { readSceneCache, writeSceneCache } from "../api/sceneCache";
import { fetchSync, mergeSyncRecord, type SceneRecord, type SyncRecord } from "../api/sync";

export interface SceneRecordState {
  scene: SceneRecord | null;
  error: string | null;
  setError: (error: string | null) => void;
  // Optimistic edits go through here: the change shows at once.
  update: (change: (scene: SceneRecord) => SceneRecord) => void;
  refresh: () => Promise<void>;
}

// The record shown for one scene: the cached copy at once, then what the
// service says changed since, then every live change. A fixture is shown as
// it is and never loaded.
export function useSceneRecord(sceneId: string, fixture?: SceneRecord): SceneRecordState {
  const [scene, setScene] = useState<SceneRecord | null>(() => fixture ?? readSceneCache(sceneId));
  const [error, setError] = useState<string | null>(null);
  const sceneRef = useRef(scene);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const show = useCallback((next: SceneRecord) => {
    sceneRef.current = next;
    setScene(next);
  }, []);

  const refresh = useCallback(async () => {
    if (fixture) return;
    setError(null);
    const cached = readSceneCache(sceneId);
    try {
      const record = await fetchSync(sceneId, cached?.state_hash ?? null);
      if (!alive.current) return;
      const next = mergeSyncRecord(cached, record);
      show(next);
      writeSceneCache(sceneId, next);
    } catch (e) {
      if (alive.current) setError(e instanceof Error ? e.message : String(e));
    }
  }, [fixture, sceneId, show]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const onLive = useCallback(
    (record: SyncRecord) => {
      const next = mergeSyncRecord(sceneRef.current, record);
      show(next);
      writeSceneCache(sceneId, next);
    },
    [sceneId, show],
  );
  useSceneLiveStream(fixture ? null : sceneId, scene?.state_hash ?? null, onLive, !fixture);

  const update = useCallback(
    (change: (scene: SceneRecord) => SceneRecord) => {
      if (sceneRef.current) show(change(sceneRef.current));
    },
    [show],
  );

  return { scene, error, setError, update, refresh };
}
