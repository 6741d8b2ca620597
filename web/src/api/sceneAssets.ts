import { apiRequest } from "./request";

// The scene pane's writes to a scene's assets. Scene ids go into these paths
// as they stand; asset ids are encoded.

export function updateAssetViewConfig(sceneId: string, assetId: string, viewConfig: Record<string, unknown>): Promise<unknown> {
  return apiRequest(`/api/scenes/${sceneId}/assets/${encodeURIComponent(assetId)}`, {
    auth: true,
    method: "PUT",
    body: JSON.stringify({ view_config: viewConfig }),
  });
}

export function reorderAssets(
  sceneId: string,
  updates: { asset_id: string; view_config: Record<string, unknown> }[],
): Promise<unknown> {
  return apiRequest(`/api/scenes/${sceneId}/assets/reorder`, { auth: true, method: "PUT", body: JSON.stringify({ updates }) });
}

export function setAssetLayer(sceneId: string, assetId: string, layer: "private" | null): Promise<unknown> {
  return apiRequest(`/api/scenes/${sceneId}/assets/${encodeURIComponent(assetId)}/layer`, {
    auth: true,
    method: "POST",
    body: JSON.stringify({ layer }),
  });
}

export function removeAsset(sceneId: string, assetId: string): Promise<unknown> {
  return apiRequest(`/api/scenes/${encodeURIComponent(sceneId)}/assets/${encodeURIComponent(assetId)}`, {
    auth: true,
    method: "DELETE",
  });
}

export interface WelcomeSuggestion {
  label: string;
  prompt: string;
}

export function fetchWelcome(sceneId: string): Promise<{ suggestions?: unknown }> {
  return apiRequest(`/api/scenes/${encodeURIComponent(sceneId)}/welcome`, { auth: true });
}
