import { STORAGE_KEYS, STORAGE_PREFIXES } from "../storageKeys";

// Storage may be full or switched off; the composer then simply keeps no
// drafts and remembers no agent.

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // Nothing kept; nothing else to do.
  }
}

export function readDraft(draftKey: string | undefined): string | null {
  return draftKey ? read(STORAGE_PREFIXES.composerDraft + draftKey) : null;
}

// An empty text removes the draft rather than storing nothing.
export function storeDraft(draftKey: string | undefined, text: string): void {
  if (draftKey) write(STORAGE_PREFIXES.composerDraft + draftKey, text === "" ? null : text);
}

export function readStoredAgentId(): string {
  return read(STORAGE_KEYS.composerAgentId) ?? "";
}

export function storeAgentId(id: string): void {
  write(STORAGE_KEYS.composerAgentId, id);
}
