import { apiRequest } from "./request";
import type { CreateDef } from "./integrationTypes";
import { getServerUrl, getToken } from "./session";

export interface AssetTypeDef {
  id: string;
  name: string;
  icon?: string;
  hasSearch?: boolean;
  crud?: { create?: CreateDef; delete?: { confirm?: string } };
}

// One entry of the world's integration list or of the catalogue; both lists
// have this shape.
export interface Integration {
  id: string;
  name: string;
  color?: string;
  icon?: string;
  logoUrl?: string;
  logoBackground?: string;
  connected?: boolean;
  requiresConnection?: boolean;
  oauthProvider?: string;
  instructionText?: string;
  assetTypes?: AssetTypeDef[];
  [key: string]: unknown;
}

export type CatalogEntry = Integration;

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

export interface BrowseItem {
  id: string;
  name: string;
  description?: string;
  accountId?: string;
  parentId?: string;
  metadata?: Record<string, unknown>;
}

const providerPath = (providerId: string) => `/api/providers/${encodeURIComponent(providerId)}`;

export async function browseProvider(
  providerId: string,
  args: { worldId: string; type: string; sceneId?: string },
): Promise<{ items: BrowseItem[]; needsConnection: boolean }> {
  const query = new URLSearchParams({ orgId: args.worldId, type: args.type });
  if (args.sceneId) query.set("sceneId", args.sceneId);
  const answer = await apiRequest<{ items?: unknown; needsConnection?: unknown }>(`${providerPath(providerId)}/browse?${query}`, { auth: true });
  return { items: Array.isArray(answer?.items) ? (answer.items as BrowseItem[]) : [], needsConnection: answer?.needsConnection === true };
}

export interface ProviderAction {
  orgId: string;
  sceneId?: string;
  type: string;
  operation: "create" | "delete";
  itemId?: string;
  accountId?: string;
  parentId?: string;
  fields?: Record<string, unknown>;
  name?: string;
}

export async function providerAction(providerId: string, action: ProviderAction): Promise<{ error?: string; item?: BrowseItem; message?: string }> {
  // Keys in the service's order, each optional one only when given.
  const order: (keyof ProviderAction)[] = ["orgId", "sceneId", "type", "operation", "itemId", "accountId", "parentId", "fields", "name"];
  const body = Object.fromEntries(order.filter((k) => action[k] !== undefined).map((k) => [k, action[k]]));
  return (await apiRequest(`${providerPath(providerId)}/crud`, { auth: true, method: "POST", body: JSON.stringify(body) })) ?? {};
}

// Where a new browser window signs an account in at a provider. The window
// cannot send a bearer header, so the token travels in the query.
export function signInAddress(provider: string, worldId: string, service?: string): string {
  const query = new URLSearchParams({ orgId: worldId });
  const token = getToken();
  if (token) query.set("token", token);
  if (service) query.set("service", service);
  query.set("client", "web");
  return `${getServerUrl()}/auth/${encodeURIComponent(provider)}?${query}`;
}
