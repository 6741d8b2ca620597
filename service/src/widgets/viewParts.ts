import { escapeHtml } from "../http/notice.ts";

// What every drawing of a widget page is made of: a piece of markup and the
// styles it needs. The page puts the pieces together.
export interface View {
  css: string;
  html: string;
}

export type Fields = Record<string, unknown>;

export const isFields = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);

export const textOf = (value: unknown): string | undefined => (typeof value === "string" && value !== "" ? value : undefined);

export const numberOf = (value: unknown): number | undefined => (typeof value === "number" && Number.isFinite(value) ? value : undefined);

// A colour the page may put into a style: "#" and three or six hex digits.
export const colourOf = (value: unknown, fallback: string): string =>
  typeof value === "string" && /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(value) ? value : fallback;

// A part of the widget that the app can name as context: the page's script
// finds it by its class, reports its anchor when tapped in select mode and
// marks it with its badge when selected.
export function partElement(tag: "button" | "div", anchor: string, targetAssetId: string | undefined, className: string, inner: string): string {
  const target = targetAssetId ? ` data-target-asset-id="${escapeHtml(targetAssetId)}"` : "";
  const type = tag === "button" ? ` type="button"` : "";
  return `<${tag}${type} class="part ${className}" data-anchor="${escapeHtml(anchor)}"${target}>${inner}<span class="badge"></span></${tag}>`;
}
