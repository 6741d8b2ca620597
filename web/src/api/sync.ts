import { apiRequest } from "./request";

export interface AssetRecord {
  id: string;
  [key: string]: unknown;
}

export interface SyncRecord {
  v: number;
  kind: string;
  head: string;
  assets?: { changed?: AssetRecord[] | null; removed?: string[] | null } | null;
  scene?: Record<string, unknown> | null;
  members?: unknown[] | null;
  jobs?: unknown[] | null;
  jobCounts?: Record<string, unknown> | null;
  children?: unknown[] | null;
}

export interface SceneRecord {
  assets?: AssetRecord[];
  state_hash?: string;
  [key: string]: unknown;
}

export function fetchSync(sceneId: string, head: string | null | undefined): Promise<SyncRecord> {
  const query = head ? `?since=${encodeURIComponent(head)}` : "";
  return apiRequest<SyncRecord>(`/api/scenes/${sceneId}/fetch${query}`, { auth: true });
}

// A record whose asset lists are present but not lists cannot be merged; a
// record without them brings no asset changes.
export function isMergeable(record: SyncRecord): boolean {
  const assets = record.assets as unknown;
  if (assets === undefined || assets === null) return true;
  if (typeof assets !== "object") return false;
  const { changed, removed } = assets as Record<string, unknown>;
  return isListOrAbsent(changed) && isListOrAbsent(removed);
}

function isListOrAbsent(value: unknown): boolean {
  return value === undefined || value === null || Array.isArray(value);
}

export function mergeSyncRecord(old: SceneRecord | null | undefined, record: SyncRecord): SceneRecord {
  if (!isMergeable(record)) throw new Error("sync record: its asset changes are not lists");
  const next: SceneRecord = { ...(old ?? {}) };

  const base = record.kind === "snapshot" ? [] : (old?.assets ?? []);
  const byId = new Map<string, AssetRecord>();
  for (const asset of base) byId.set(asset.id, asset);
  for (const asset of record.assets?.changed ?? []) byId.set(asset.id, asset);
  for (const id of record.assets?.removed ?? []) byId.delete(id);
  next.assets = [...byId.values()];

  if ("scene" in record && record.scene && typeof record.scene === "object") {
    Object.assign(next, record.scene);
  }
  if ("members" in record) next.members = record.members;
  if ("jobs" in record) next.jobs = record.jobs;
  if ("jobCounts" in record) next.jobCounts = record.jobCounts;
  if ("children" in record) next.scenes = record.children;
  next.state_hash = record.head;
  return next;
}
