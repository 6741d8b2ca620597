import { apiRequest } from "./request";

// The service operations the signed-in app uses so far, one per row of the
// service's table.

export interface UserRecord {
  id: string;
  name?: string | null;
  email: string;
}

export interface SceneNode {
  id: string;
  slug?: string | null;
  name: string;
  description?: string | null;
  icon_name?: string | null;
  tint?: string | null;
  [key: string]: unknown;
}

interface TokenAnswer {
  token: string;
}

export function signIn(email: string, password: string): Promise<TokenAnswer> {
  return apiRequest<TokenAnswer>("/auth/login", { method: "POST", body: JSON.stringify({ email, password }) });
}

export function register(email: string, password: string, name: string): Promise<TokenAnswer> {
  const body: Record<string, string> = { email, password };
  if (name !== "") body.name = name;
  return apiRequest<TokenAnswer>("/auth/register", { method: "POST", body: JSON.stringify(body) });
}

// The boot check trusts only an answer that is a user record: an empty or
// foreign 2xx body would sign in with no user and break every screen after.
export async function fetchMe(): Promise<UserRecord> {
  const answer = await apiRequest<unknown>("/auth/me", { auth: true });
  if (!isUserRecord(answer)) throw new Error("the sign-in check did not answer a user");
  return answer;
}

function isUserRecord(value: unknown): value is UserRecord {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const { id, email, name } = value as Record<string, unknown>;
  return typeof id === "string" && typeof email === "string" && (name === undefined || name === null || typeof name === "string");
}

export function listWorlds(): Promise<SceneNode[]> {
  return apiRequest<SceneNode[]>("/api/worlds", { auth: true });
}

export function listChildren(sceneId: string): Promise<SceneNode[]> {
  return apiRequest<SceneNode[]>(`/api/scenes/${sceneId}/children`, { auth: true });
}

export function updateScene(sceneId: string, change: Record<string, unknown>): Promise<SceneNode> {
  return apiRequest<SceneNode>(`/api/scenes/${sceneId}`, { auth: true, method: "PUT", body: JSON.stringify(change) });
}

export function fetchShareLink(sceneId: string): Promise<{ url: string }> {
  return apiRequest<{ url: string }>(`/api/scenes/${sceneId}/share`, { auth: true });
}

export interface NewAsset {
  name: string;
  type: string;
  externalId: string;
  accountId?: string;
  metadata?: Record<string, unknown>;
  view_config?: Record<string, unknown>;
}

export function createAsset(sceneId: string, asset: NewAsset): Promise<{ id: string; [key: string]: unknown }> {
  const body: Record<string, unknown> = { name: asset.name, description: "", type: asset.type, externalId: asset.externalId };
  if (asset.accountId !== undefined) body.accountId = asset.accountId;
  if (asset.metadata !== undefined) body.metadata = asset.metadata;
  if (asset.view_config !== undefined) body.view_config = asset.view_config;
  return apiRequest(`/api/scenes/${encodeURIComponent(sceneId)}/assets`, {
    auth: true,
    method: "POST",
    body: JSON.stringify(body),
  });
}

export function deleteSceneAsset(sceneId: string, assetId: string): Promise<unknown> {
  return apiRequest(`/api/scenes/${encodeURIComponent(sceneId)}/assets/${encodeURIComponent(assetId)}`, { auth: true, method: "DELETE" });
}

export async function search(query: string): Promise<unknown[]> {
  const q = query.trim();
  if (q === "") return [];
  return apiRequest<unknown[]>(`/api/search?q=${encodeURIComponent(q)}`, { auth: true });
}
