import { useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { newRowId, storedButNotAddedText, type PendingUpload } from "./pendingRows";
import { runLimited } from "./runLimited";
import { uploadToScene, type SceneUploadResult } from "./uploadToScene";
import { oversizeText } from "./uploadSize";

// Each running upload may hold a file's bytes for its digest, so a drop of
// many large files runs a few at a time and the rest wait their turn.
export const SCENE_UPLOADS_AT_ONCE = 4;

export interface SceneDropOptions {
  server: string;
  token: string | null;
  sceneId: string | null | undefined;
  enabled?: boolean;
  onAdded: (result: SceneUploadResult) => void;
}

export interface SceneDrop {
  dragging: boolean;
  pending: PendingUpload[];
  handlers: {
    onDragEnter: (e: DragEvent) => void;
    onDragOver: (e: DragEvent) => void;
    onDragLeave: (e: DragEvent) => void;
    onDrop: (e: DragEvent) => void;
  };
  dismiss: (id: string) => void;
}

function carriesFiles(e: DragEvent): boolean {
  return Array.from(e.dataTransfer?.types ?? []).includes("Files");
}

function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest('input, textarea, [contenteditable=""], [contenteditable="true"]') !== null;
}

export function useSceneDrop({ server, token, sceneId, enabled = true, onAdded }: SceneDropOptions): SceneDrop {
  const active = enabled && !!sceneId;
  const [dragging, setDragging] = useState(false);
  const [pending, setPending] = useState<PendingUpload[]>([]);
  const depth = useRef(0);
  const latest = useRef({ server, token, sceneId, onAdded });
  latest.current = { server, token, sceneId, onAdded };

  const patchRow = useCallback((id: string, patch: Partial<PendingUpload>) => {
    setPending((rows) => rows.map((row) => (row.id === id ? { ...row, ...patch } : row)));
  }, []);

  const upload = useCallback(
    (files: File[]) => {
      const { server: s, token: t, sceneId: scene } = latest.current;
      if (!scene) return;
      const rows: PendingUpload[] = files.map((file) => ({
        id: newRowId(),
        name: file.name,
        size: file.size,
        progress: 0,
        ...(oversizeText(file) ? { error: oversizeText(file)! } : {}),
      }));
      setPending((old) => [...old, ...rows]);
      const tasks = files.flatMap((file, index) => {
        const row = rows[index]!;
        if (row.error) return [];
        return [
          async () => {
            try {
              const result = await uploadToScene(file, scene, (progress) => patchRow(row.id, { progress }), { server: s, token: t });
              if (result.assetId === undefined) {
                patchRow(row.id, { progress: 1, error: storedButNotAddedText(file.name, result.assetError ?? "unknown error") });
                return;
              }
              setPending((old) => old.filter((r) => r.id !== row.id));
              latest.current.onAdded(result);
            } catch (error) {
              patchRow(row.id, { error: (error as Error).message });
            }
          },
        ];
      });
      void runLimited(tasks, SCENE_UPLOADS_AT_ONCE);
    },
    [patchRow],
  );

  useEffect(() => {
    if (!active) return;
    const onPaste = (e: ClipboardEvent) => {
      if (isTextTarget(e.target)) return;
      const files = Array.from(e.clipboardData?.files ?? []);
      if (files.length === 0) return;
      e.preventDefault();
      upload(files);
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
  }, [active, upload]);

  useEffect(() => {
    if (!active) {
      depth.current = 0;
      setDragging(false);
    }
  }, [active]);

  const handlers = {
    onDragEnter: (e: DragEvent) => {
      if (!active || !carriesFiles(e)) return;
      e.preventDefault();
      depth.current += 1;
      setDragging(true);
    },
    onDragOver: (e: DragEvent) => {
      if (!active || !carriesFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = "copy";
    },
    onDragLeave: (e: DragEvent) => {
      if (!active) return;
      e.preventDefault();
      depth.current = Math.max(0, depth.current - 1);
      if (depth.current === 0) setDragging(false);
    },
    onDrop: (e: DragEvent) => {
      if (!active) return;
      depth.current = 0;
      setDragging(false);
      const files = Array.from(e.dataTransfer?.files ?? []);
      if (files.length === 0) return;
      e.preventDefault();
      e.stopPropagation();
      upload(files);
    },
  };

  const dismiss = useCallback((id: string) => setPending((rows) => rows.filter((row) => row.id !== id)), []);

  return { dragging, pending, handlers, dismiss };
}
