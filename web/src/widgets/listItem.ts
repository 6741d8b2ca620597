import { listItemAnchor } from "./anchors";
import { asObject, nonEmptyText, text, textForm, isObject } from "./values";

export type Tone = "ok" | "warn" | "fail";

export interface ListItem {
  title: string;
  subtitle?: string;
  detail?: string;
  icon?: string;
  unread: boolean;
  badge?: { text: string; color?: string };
  content?: string;
  url?: string;
  externalId?: string;
  targetAssetId?: string;
  tone?: Tone;
  anchor: string;
  // For the item's detail view: its own `details` pairs.
  details: { key: string; value: string }[];
}

const TONES = new Set<unknown>(["ok", "warn", "fail"]);

function firstPresent(entry: Record<string, unknown>, keys: string[]): unknown {
  for (const key of keys) if (entry[key] !== undefined && entry[key] !== null) return entry[key];
  return undefined;
}

function assetRefId(entry: Record<string, unknown>): string | undefined {
  const ref = entry.assetRef ?? entry.asset_ref;
  return isObject(ref) ? nonEmptyText(ref.id) : undefined;
}

export function readListItem(raw: unknown, index: number): ListItem {
  const entry = asObject(raw);
  const title = firstPresent(entry, ["title", "name", "label", "text"]);
  const badge = asObject(entry.badge);
  const badgeText = text(badge.text);
  const tone = entry.tone;
  return {
    title: title === undefined ? "—" : textForm(title),
    subtitle: text(entry.subtitle),
    detail: text(entry.detail) ?? text(entry.meta),
    icon: text(entry.icon),
    unread: entry.unread === true,
    badge: badgeText === undefined ? undefined : { text: badgeText, color: text(badge.color) },
    content: text(entry.content) ?? text(entry.body),
    url: text(entry.url),
    externalId: text(entry.externalId) ?? text(entry.external_id),
    targetAssetId: nonEmptyText(entry.targetAssetId) ?? nonEmptyText(entry.target_asset_id) ?? assetRefId(entry),
    tone: TONES.has(tone) ? (tone as Tone) : undefined,
    anchor: listItemAnchor(entry, index),
    details: Array.isArray(entry.details)
      ? entry.details.filter(isObject).map((d) => ({ key: textForm(d.key), value: textForm(d.value) }))
      : [],
  };
}
