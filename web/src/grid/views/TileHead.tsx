import { textOf, widgetDataOf, type SceneAsset } from "../asset";
import { tileSubtitle } from "../tileText";
import { GlyphChip } from "./GlyphChip";

export function HealthDot({ asset }: { asset: SceneAsset }) {
  if (!asset.health) return null;
  return <span className={`wt-health wt-health-${asset.health}`} title={asset.health} aria-hidden="true" />;
}

export function TileBadge({ asset }: { asset: SceneAsset }) {
  const badge = widgetDataOf(asset)?.badge as { text?: unknown; text_small?: unknown; color?: unknown } | undefined;
  if (!badge || typeof badge.text !== "string") return null;
  const hex = typeof badge.color === "string" && badge.color !== "" ? `#${badge.color.replace(/^#/, "")}` : undefined;
  const style = hex ? { color: hex, background: `color-mix(in srgb, ${hex} 14%, transparent)` } : undefined;
  return (
    <span className="wt-head-badge" style={style}>
      {badge.text}
      {typeof badge.text_small === "string" && <small>{badge.text_small}</small>}
    </span>
  );
}

export function wideSubtitle(asset: SceneAsset): string | null {
  const subtitle = widgetDataOf(asset)?.subtitle;
  return tileSubtitle(typeof subtitle === "string" ? subtitle : textOf(asset.description), textOf(asset.name));
}

// Glyph, name, subtitle, badge and health: the top line of the wider tiles.
export function TileHead({ asset, glyphSize }: { asset: SceneAsset; glyphSize: number }) {
  const subtitle = wideSubtitle(asset);
  return (
    <div className="wt-head">
      <GlyphChip asset={asset} size={glyphSize} />
      <div className="wt-head-text">
        <span className="wt-name">{asset.name}</span>
        {subtitle && <span className="wt-subtitle">{subtitle}</span>}
      </div>
      <TileBadge asset={asset} />
      <HealthDot asset={asset} />
    </div>
  );
}
