import { textOf, widgetDataOf, type SceneAsset } from "./asset";

const SAFE_SCHEMES = new Set(["http:", "https:", "mailto:"]);

// Addresses come from the service and from the widgets' own data; only web
// pages and mail are opened or copied, never script or file addresses.
export function safeAddress(candidate: unknown): string | null {
  if (typeof candidate !== "string") return null;
  const text = candidate.trim();
  if (text === "") return null;
  try {
    return SAFE_SCHEMES.has(new URL(text).protocol) ? text : null;
  } catch {
    return null;
  }
}

// The first address the asset offers, whether or not it is safe: a tile
// with an unsafe first address offers none rather than a later one.
export function openAddress(asset: SceneAsset): string | null {
  const data = widgetDataOf(asset) ?? {};
  const first = [data.html_url, asset.external_url, asset.external_id_url, data.share_url, data.url].find(
    (value) => textOf(value) !== "",
  );
  return safeAddress(first);
}

export function openInBrowser(address: string): void {
  const safe = safeAddress(address);
  if (safe) window.open(safe, "_blank", "noopener,noreferrer");
}
