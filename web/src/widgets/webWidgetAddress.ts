import { webViewDescription } from "./webWidget";
import { asObject } from "./values";
import { webAddress } from "./safeLinks";

interface AssetLike {
  id: string;
  widget_data?: unknown;
}

function renderAddress(server: string, assetId: string, token: string | null): string {
  const base = `${server}/api/widgets/${encodeURIComponent(assetId)}/render`;
  return token ? `${base}?token=${encodeURIComponent(token)}` : base;
}

// A share address of a canvas: share/canvas/<scene>/<asset>, nothing more.
function rawShareAddress(value: unknown): string | undefined {
  const address = webAddress(value);
  if (address === undefined) return undefined;
  const url = new URL(address);
  const segments = url.pathname.split("/").slice(1);
  if (segments.length !== 4 || segments[0] !== "share" || segments[1] !== "canvas" || !segments[2] || !segments[3]) return undefined;
  url.searchParams.set("raw", "1");
  return url.toString();
}

const RENDER_PATH = /\/api\/widgets\/[^/?#]+\/render(?:$|\?)/;

// The page a web widget's frame loads: the service's rendering with the
// user's token where one is stored, else an address the widget data offers
// that works without one (only ever an http or https page).
export function webWidgetAddress(asset: AssetLike, server: string, token: string | null): string {
  const description = webViewDescription(asset.widget_data);
  if (description) {
    if (token) return renderAddress(server, asset.id, token);
    const url = webAddress(description.url);
    if (url !== undefined) return url;
  }
  if (!token) {
    const data = asObject(asset.widget_data);
    const share = rawShareAddress(data.share_url);
    if (share !== undefined) return share;
    const url = webAddress(data.url);
    if (url !== undefined && RENDER_PATH.test(url)) return url;
  }
  return renderAddress(server, asset.id, token);
}
