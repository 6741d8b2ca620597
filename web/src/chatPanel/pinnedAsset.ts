import type { Preview } from "../chat/parts/preview";
import type { ToolCall } from "../chat/types";
import type { SceneAsset } from "../grid/asset";

const ROW_VIEW = { widget_size: 4, widget_rows: 1 };

const asText = (value: unknown): value is string => typeof value === "string";

// One line telling what a preview holds, for its tile.
export function previewDescription(preview: Preview): string | null {
  const data = preview.data;
  if (asText(data.subtitle)) return data.subtitle;
  if (Array.isArray(data.items)) {
    const first = (data.items[0] ?? {}) as Record<string, unknown>;
    const pieces = [first.subtitle, first.snippet].filter(asText);
    if (pieces.length > 0) return pieces.join(" · ");
  }
  if (asText(data.content)) {
    const collapsed = data.content.replace(/\s+/g, " ").trim();
    if (collapsed === "") return null;
    return collapsed.length > 120 ? `${collapsed.slice(0, 117)}...` : collapsed;
  }
  return preview.view ?? null;
}

export function pinMetadata(preview: Preview, call: ToolCall): Record<string, unknown> {
  return { ...preview.fields, data: preview.data, source_tool_call_id: call.id, source_tool_name: call.name, preview_type: preview.type };
}

// The asset a preview stands for, as a scene would hold it.
export function previewAsset(preview: Preview, call: ToolCall): SceneAsset {
  const ref = preview.assetRef;
  return {
    id: ref.id ?? `tool-preview-${call.id}`,
    type: ref.type,
    name: ref.name,
    icon: ref.icon ?? null,
    color: ref.color ?? null,
    external_id: ref.externalId ?? null,
    description: previewDescription(preview),
    view_config: preview.viewConfig ?? { ...ROW_VIEW },
    widget_data: preview.data,
    fields: pinMetadata(preview, call),
  };
}

// The body that creates the previewed asset in the scene.
export function pinBody(preview: Preview, call: ToolCall, asset: SceneAsset): Record<string, unknown> {
  const body: Record<string, unknown> = {
    name: asset.name,
    description: "",
    type: asset.type,
    externalId: asset.external_id ? asset.external_id : `tool:${call.id}`,
  };
  if (preview.assetRef.accountId !== undefined) body.accountId = preview.assetRef.accountId;
  body.metadata = pinMetadata(preview, call);
  body.view_config = asset.view_config;
  return body;
}

function whole(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

export function previewSize(asset: SceneAsset): { cols: number; rows: number } {
  const config = asset.view_config ?? {};
  return { cols: whole(config.widget_size, 4), rows: whole(config.widget_rows, 1) };
}
