import { Glyph, hasGlyph } from "../../ui/glyphs/glyphs";
import { AssetPreview, type AssetRenderer } from "./AssetPreview";
import { jsonText } from "./jsonText";
import { normalizePreview, type Preview } from "./preview";
import { monogram } from "./toolNames";

interface Props {
  part: { assets?: unknown; title?: unknown };
  render?: AssetRenderer;
}

export function AssetSelection({ part, render }: Props) {
  const previews = (Array.isArray(part.assets) ? part.assets : []).map(normalizePreview).filter((p): p is Preview => p !== null);
  if (previews.length === 0) return null;
  const title = typeof part.title === "string" && part.title !== "" ? part.title : "Selected assets";
  return (
    <div className="quenro-chat-selection">
      <div className="quenro-chat-selection-head">
        <span>{title}</span>
        <span className="quenro-chat-selection-count">{previews.length}</span>
      </div>
      {previews.map((preview, i) =>
        render ? (
          <AssetPreview
            key={i}
            preview={preview}
            render={render}
            source="input"
            json={jsonText({ type: "asset_selection", asset: preview })}
            dataLabel="Input data"
          />
        ) : (
          <div key={i} className="quenro-chat-selection-chip">
            <span className="quenro-chat-selection-mark">
              {hasGlyph(preview.assetRef.icon) ? <Glyph name={preview.assetRef.icon} size={14} /> : monogram(preview.assetRef.name)}
            </span>
            <span className="quenro-chat-selection-text">
              <span className="quenro-chat-selection-name">{preview.assetRef.name}</span>
              <span className="quenro-chat-selection-type">{preview.assetRef.type}</span>
            </span>
          </div>
        ),
      )}
    </div>
  );
}
