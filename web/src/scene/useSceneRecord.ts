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

  const syncOnce = useCallback(async () => {
    setError(null);
    try {
      const record = await fetchSync(sceneId, readSceneCache(sceneId)?.state_hash ?? null);
      if (!alive.current) return;
      // Merged into the cache as it stands now, so live changes that came in
      // while the answer was on its way stay.
      const next = mergeSyncRecord(readSceneCache(sceneId), record);
      show(next);
      writeSceneCache(sceneId, next);
    } catch (e) {
      if (alive.current) setError(e instanceof Error ? e.message : String(e));
    }
  }, [sceneId, show]);

  // One sync at a time, each since the head the one before it brought: two
  // answers that overtook each other would show the older scene last. An ask
  // made while a sync waits to start is served by that sync.
  const syncs = useRef<Promise<void>>(Promise.resolve());
  const waiting = useRef<Promise<void> | null>(null);
  const refresh = useCallback((): Promise<void> => {
    if (fixture) return Promise.resolve();
    if (waiting.current) return waiting.current;
    const next = syncs.current.then(() => {
      waiting.current = null;
      return syncOnce();
    });
    waiting.current = next;
    syncs.current = next;
    return next;
  }, [fixture, syncOnce]);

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
