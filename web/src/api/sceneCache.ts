import type { SceneRecord } from "./sync";
import { STORAGE_KEYS, STORAGE_PREFIXES } from "../storageKeys";

const ENTRY_PREFIX = STORAGE_PREFIXES.scene;
const RECENCY_KEY = STORAGE_KEYS.sceneRecency;
const MAX_SCENES = 12;
const MAX_AGE_MS = 24 * 60 * 60 * 1000;

interface CacheEntry {
  v: 1;
  savedAt: number;
  payload: SceneRecord;
}

export function readSceneCache(sceneId: string, now = Date.now()): SceneRecord | null {
  try {
    const raw = localStorage.getItem(ENTRY_PREFIX + sceneId);
    if (raw === null) return null;
    const entry = JSON.parse(raw) as Partial<CacheEntry> | null;
    if (!entry || entry.v !== 1 || typeof entry.savedAt !== "number") return null;
    if (now - entry.savedAt > MAX_AGE_MS) return null;
    return entry.payload ?? null;
  } catch {
    return null;
  }
}

export function writeSceneCache(sceneId: string, record: SceneRecord, now = Date.now()): void {
  const entry = JSON.stringify({ v: 1, savedAt: now, payload: record } satisfies CacheEntry);
  const recent = [sceneId, ...readRecency().filter((id) => id !== sceneId)];
  while (recent.length > MAX_SCENES) dropEntry(recent.pop()!);

  if (!store(ENTRY_PREFIX + sceneId, entry) && recent.length > 1) {
    // Storage is full: make room once by giving up the oldest scene.
    dropEntry(recent.pop()!);
    store(ENTRY_PREFIX + sceneId, entry);
  }
  store(RECENCY_KEY, JSON.stringify(recent));
}

function readRecency(): string[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(RECENCY_KEY) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

function dropEntry(sceneId: string): void {
  try {
    localStorage.removeItem(ENTRY_PREFIX + sceneId);
  } catch {
    // Nothing more to do when storage refuses even a removal.
  }
}

function store(key: string, value: string): boolean {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}
