import type { SceneAsset } from "../grid/asset";
import { byStoredOrder, HIDDEN_ASSET_TYPES } from "../scene/sceneRecord";

// The record the share page injects.
export interface PublicScene {
  id: string;
  name: string;
  description?: string;
  icon?: string;
  tint?: string;
  assets: SceneAsset[];
  live: boolean;
  preview: boolean;
}

const HIDDEN_ON_PUBLIC_PAGE = new Set([...HIDDEN_ASSET_TYPES, "quenro/account"]);

const text = (value: unknown) => (typeof value === "string" ? value : undefined);
const object = (value: unknown) => (value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : null);

// Only these fields cross over, so public tiles show type initials and
// hashed colours rather than anything the link did not mean to share.
export function publicAssets(list: unknown): SceneAsset[] {
  if (!Array.isArray(list)) return [];
  const assets = list
    .map(object)
    .filter((raw): raw is Record<string, unknown> => !!raw && raw.id !== undefined && !HIDDEN_ON_PUBLIC_PAGE.has(String(raw.type ?? "")))
    .map(
      (raw): SceneAsset => ({
        id: String(raw.id),
        type: text(raw.type),
        name: text(raw.name),
        description: text(raw.description),
        health: text(raw.health),
        external_url: text(raw.externalUrl),
        view_config: object(raw.viewConfig),
        widget_data: object(raw.widgetData),
      }),
    );
  return byStoredOrder(assets);
}

export function readPublicScene(data: unknown, query: string): PublicScene | null {
  const raw = object(data);
  if (!raw) return null;
  return {
    id: String(raw.id ?? ""),
    name: text(raw.name) ?? "",
    description: text(raw.description),
    icon: text(raw.icon),
    tint: text(raw.tint),
    assets: publicAssets(raw.assets),
    live: !!raw.live,
    preview: !!raw.preview || new URLSearchParams(query).get("preview") === "1",
  };
}

export function shareTokenFromPath(path: string): string | null {
  const segments = path.split("/").filter((s) => s !== "");
  return segments.length > 0 ? segments[segments.length - 1]! : null;
}

export function publicStreamUrl(sceneId: string, token: string): string {
  return `/api/scenes/${encodeURIComponent(sceneId)}/stream?token=${encodeURIComponent(token)}`;
}

// The first head is remembered; a later, different one means the page is stale.
export function staleHead(first: string | null, data: string): { first: string | null; stale: boolean } {
  let hash: unknown;
  try {
    hash = (JSON.parse(data) as { stateHash?: unknown } | null)?.stateHash;
  } catch {
    return { first, stale: false };
  }
  if (typeof hash !== "string" || hash === "") return { first, stale: false };
  if (first === null) return { first: hash, stale: false };
  return { first, stale: hash !== first };
}
