import { useMemo, useState } from "react";
import { apiRequest } from "../api/request";
import type { Preview } from "../chat/parts/preview";
import type { ToolCall } from "../chat/types";
import { AssetTile } from "../grid/AssetTile";
import type { SceneAsset } from "../grid/asset";
import { tileSize } from "../grid/tileSizes";
import { AssetSheet } from "../assetSheet/AssetSheet";
import { Glyph } from "../ui/glyphs/glyphs";
import { pinBody, previewAsset, previewSize } from "./pinnedAsset";

type PinState = "idle" | "pinning" | "pinned" | "error";

const BUTTON: Record<PinState, { glyph: string; text: string }> = {
  idle: { glyph: "pin", text: "Pin" },
  pinning: { glyph: "pin", text: "Pinning" },
  pinned: { glyph: "checkmark.circle", text: "Pinned" },
  // The glyph set has the triangle only in its filled form.
  error: { glyph: "exclamationmark.triangle.fill", text: "Retry" },
};

interface Props {
  sceneId: string;
  preview: Preview;
  call: ToolCall;
}

// An asset the agent produced, shown as the tile it would be in the scene,
// with a button that puts it there.
export function PinPreview({ sceneId, preview, call }: Props) {
  const asset = useMemo(() => previewAsset(preview, call), [preview, call]);
  const [state, setState] = useState<PinState>("idle");
  const [sheet, setSheet] = useState<SceneAsset | null>(null);
  const { cols, rows } = previewSize(asset);
  const size = tileSize(cols, rows);
  const pin = async () => {
    if (state === "pinning" || state === "pinned") return;
    setState("pinning");
    try {
      await apiRequest(`/api/scenes/${encodeURIComponent(sceneId)}/assets`, {
        method: "POST",
        auth: true,
        body: JSON.stringify(pinBody(preview, call, asset)),
      });
      setState("pinned");
    } catch (failure) {
      console.error("[V2ChatPanel] Failed to pin tool preview asset", failure);
      setState("error");
    }
  };
  const button = BUTTON[state];
  const pinnable = preview.pinnable !== false;
  return (
    <div className={`quenro-chat-pin quenro-chat-pin-${size}`}>
      <AssetTile asset={asset} size={size} readOnly onClick={setSheet} />
      {pinnable && (
        <button
          type="button"
          className={`quenro-chat-pin-button quenro-chat-pin-${state}`}
          title={state === "pinned" ? "Pinned to scene" : "Pin to scene"}
          aria-label={state === "pinned" ? "Pinned to scene" : `${button.text}: pin ${asset.name ?? "asset"} to the scene`}
          disabled={state === "pinning" || state === "pinned"}
          onClick={() => void pin()}
        >
          <Glyph name={button.glyph} size={13} />
          <span>{button.text}</span>
        </button>
      )}
      <AssetSheet asset={sheet} readOnly onClose={() => setSheet(null)} />
    </div>
  );
}
