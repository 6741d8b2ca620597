import { Glyph, typeInitials } from "../../ui/glyphs/glyphs";
import type { SceneAsset } from "../asset";
import { isDarkColor, tileColor } from "../tileColor";

interface GlyphChipProps {
  asset: SceneAsset;
  size?: number;
  // The icon tile's form: the glyph in the tile colour on a dark square.
  appIcon?: boolean;
}

export function GlyphChip({ asset, size = 14, appIcon = false }: GlyphChipProps) {
  const color = tileColor(asset);
  const style = appIcon
    ? { background: "#202024", color: isDarkColor(color) ? "#f0a500" : color }
    : { background: color, color: "#fff" };
  return (
    <span className={"wt-glyph" + (appIcon ? " wt-glyph-app" : "")} style={style} aria-hidden="true">
      {asset.icon ? <Glyph name={asset.icon} size={size} /> : <span className="wt-initials">{typeInitials(asset.type)}</span>}
    </span>
  );
}
