// The window messages between the app and a tile's widget frame. Frames must
// accept the same state sent again.

export interface SelectedAnchor {
  anchor?: string;
  name?: string;
}

export interface AnchorTapEntry {
  asset_id: string;
  anchor?: string;
  target_asset_id?: string;
}

export function setModeMessage(selectMode: boolean) {
  return { type: "quenro:setMode", on: selectMode };
}

// One entry per anchor of this asset's selection; the whole widget has none.
export function setSelectedMessage(anchors: readonly SelectedAnchor[]) {
  return {
    type: "quenro:setSelected",
    list: anchors.filter((a) => a.anchor).map((a) => ({ anchor: a.anchor!, label: a.name ?? "" })),
  };
}

export function setTranslateMessage(language: string | null) {
  return { type: "quenro:setTranslate", lang: language };
}

const nonEmpty = (value: unknown): value is string => typeof value === "string" && value !== "";

// What a "quenro:anchorTap" toggles, or null for any other message.
export function anchorTapEntry(data: unknown, assetId: string): AnchorTapEntry | null {
  if (typeof data !== "object" || data === null || (data as { type?: unknown }).type !== "quenro:anchorTap") return null;
  const tap = data as { anchor?: unknown; target_asset_id?: unknown; targetAssetId?: unknown };
  if (!nonEmpty(tap.anchor)) return { asset_id: assetId };
  const target = nonEmpty(tap.target_asset_id) ? tap.target_asset_id : nonEmpty(tap.targetAssetId) ? tap.targetAssetId : undefined;
  return target === undefined ? { asset_id: assetId, anchor: tap.anchor } : { asset_id: assetId, anchor: tap.anchor, target_asset_id: target };
}

// The target origin of messages to a frame: its address's own origin.
export function frameOrigin(address: string): string {
  try {
    return new URL(address, window.location.href).origin;
  } catch {
    return "null";
  }
}
