import type { AssetRecord } from "../api/sync";

// An asset as the scene record holds it. Every field but the id comes from
// the service and is read defensively.
export interface SceneAsset extends AssetRecord {
  type?: string | null;
  name?: string | null;
  description?: string | null;
  icon?: string | null;
  color?: string | null;
  health?: string | null;
  external_id?: string | null;
  external_url?: string | null;
  external_id_url?: string | null;
  view_config?: Record<string, unknown> | null;
  widget_data?: Record<string, unknown> | null;
  fields?: unknown;
  layer_slug?: string | null;
  created_at?: string | null;
  updated_at?: string | null;
  refreshed_at?: string | null;
}

export function viewConfigOf(asset: SceneAsset): Record<string, unknown> {
  const config = asset.view_config;
  return config && typeof config === "object" && !Array.isArray(config) ? config : {};
}

export function widgetDataOf(asset: SceneAsset): Record<string, unknown> | null {
  const data = asset.widget_data;
  return data && typeof data === "object" && !Array.isArray(data) ? data : null;
}

export function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export const WEB_WIDGET_TYPES = new Set(["quenro/webview", "webview"]);
