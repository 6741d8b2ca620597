import { apiRequest } from "./request";

export type Integration = Record<string, unknown>;
export type CatalogEntry = Record<string, unknown>;

interface CachedLists {
  providers?: Integration[];
  catalog?: CatalogEntry[];
}

// Kept for the life of the page: the lists change rarely and several panes
// show them as soon as a world opens.
const cache = new Map<string, CachedLists>();

function remember<K extends keyof CachedLists>(worldId: string, key: K, list: unknown): void {
  if (!Array.isArray(list)) return;
  cache.set(worldId, { ...cache.get(worldId), [key]: list });
}

export async function listIntegrations(worldId: string): Promise<Integration[]> {
  const list = await apiRequest<Integration[]>(`/api/providers?orgId=${encodeURIComponent(worldId)}`, { auth: true });
  remember(worldId, "providers", list);
  return list;
}

export async function listCatalog(worldId: string): Promise<CatalogEntry[]> {
  const list = await apiRequest<CatalogEntry[]>(`/api/mcp/catalog?orgId=${encodeURIComponent(worldId)}`, { auth: true });
  remember(worldId, "catalog", list);
  return list;
}

export function cachedIntegrations(worldId: string): CachedLists {
  return { ...cache.get(worldId) };
}

export function prefetchIntegrations(worldId: string): void {
  const cached = cache.get(worldId);
  if (!cached?.providers) listIntegrations(worldId).catch(() => {});
  if (!cached?.catalog) listCatalog(worldId).catch(() => {});
}
