import type { ToolCall } from "../types";

export interface AssetRef {
  type: string;
  name: string;
  id?: string;
  icon?: string;
  color?: string;
  externalId?: string;
  accountId?: string;
  url?: string;
}

export interface Preview {
  type: string;
  data: Record<string, unknown>;
  assetRef: AssetRef;
  view?: string;
  viewConfig?: Record<string, unknown>;
  fields?: Record<string, unknown>;
  pinnable?: boolean;
  pinned?: boolean;
}

type Json = Record<string, unknown>;

function asObject(value: unknown): Json | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Json) : undefined;
}

const filled = (value: unknown): value is string => typeof value === "string" && value !== "";

// An asset to show with its content, or nothing when the value is not one.
export function normalizePreview(value: unknown): Preview | null {
  const raw = asObject(value);
  const data = asObject(raw?.data);
  const ref = asObject(raw?.assetRef);
  if (!raw || !data || !ref || !filled(ref.type) || !filled(ref.name)) return null;
  const assetRef: AssetRef = { type: ref.type, name: ref.name };
  for (const key of ["id", "icon", "color", "externalId", "accountId", "url"] as const) {
    if (typeof ref[key] === "string") assetRef[key] = ref[key];
  }
  const preview: Preview = {
    type: filled(raw.type) ? raw.type : data.type !== undefined && data.type !== null ? String(data.type) : "document",
    data,
    assetRef,
  };
  if (typeof raw.view === "string") preview.view = raw.view;
  const viewConfig = asObject(raw.viewConfig) ?? asObject(raw.view_config);
  if (viewConfig) preview.viewConfig = viewConfig;
  const fields = asObject(raw.fields);
  if (fields) preview.fields = fields;
  if (typeof raw.pinnable === "boolean") preview.pinnable = raw.pinnable;
  if (typeof raw.pinned === "boolean") preview.pinned = raw.pinned;
  return preview;
}

export function previewOf(call: ToolCall): Preview | null {
  return normalizePreview(call.preview) ?? normalizePreview(asObject(asObject(call.output)?.metadata)?.preview);
}
