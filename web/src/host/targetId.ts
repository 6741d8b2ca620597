import { STORAGE_KEYS } from "../storageKeys";

// This computer's client-tool target id: made once, kept across starts.
export function hostTargetId(): string {
  const stored = localStorage.getItem(STORAGE_KEYS.hostTargetId);
  if (stored) return stored;
  const id = `host_${crypto.randomUUID().replace(/-/g, "").slice(0, 24)}`;
  localStorage.setItem(STORAGE_KEYS.hostTargetId, id);
  return id;
}
