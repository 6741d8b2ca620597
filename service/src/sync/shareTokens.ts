import { randomBytes } from "node:crypto";
import type { Store } from "../state/store.ts";

// One share token per scene, made when its link is first asked for. Kept
// beside the store, so a reset (a new store) ends every old link.
const tokensByStore = new WeakMap<Store, Map<string, string>>();

function tokens(store: Store): Map<string, string> {
  let map = tokensByStore.get(store);
  if (!map) tokensByStore.set(store, (map = new Map()));
  return map;
}

export function shareTokenFor(store: Store, sceneId: string): string {
  const map = tokens(store);
  let token = map.get(sceneId);
  if (!token) map.set(sceneId, (token = randomBytes(12).toString("base64url")));
  return token;
}

export function sceneForShareToken(store: Store, token: string): string | undefined {
  for (const [sceneId, known] of tokens(store)) if (known === token) return sceneId;
  return undefined;
}
