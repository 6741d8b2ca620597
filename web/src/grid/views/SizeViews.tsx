import { textOf, viewConfigOf, widgetDataOf, type SceneAsset } from "../asset";
import type { Anchor } from "../../scene/anchors";
import type { TileSizeName } from "../tileSizes";
import { tileSubtitle } from "../tileText";
import { GlyphChip } from "./GlyphChip";
import { HealthDot, TileHead } from "./TileHead";
import { NotePreview, notePreviewOf, TileContent } from "./TileContent";

export function titleHidden(asset: SceneAsset): boolean {
  const config = viewConfigOf(asset);
  if ("hide_title" in config) return config.hide_title === true;
  return widgetDataOf(asset)?.self_titled === true;
}

interface ViewProps {
  asset: SceneAsset;
  size: TileSizeName;
  anchors: Anchor[];
}

function IconView({ asset }: ViewProps) {
  return (
    <div className="wt-icon-view" title={textOf(asset.name)}>
      <GlyphChip asset={asset} size={28} appIcon />
      <span className="wt-name">{asset.name}</span>
    </div>
  );
}

function RowView({ asset }: ViewProps) {
  const subtitle = tileSubtitle(textOf(asset.description), textOf(asset.name));
  return (
    <div className="wt-row-view">
      <GlyphChip asset={asset} size={14} />
      <div className="wt-head-text">
        <span className="wt-name">{asset.name}</span>
        {subtitle && <span className="wt-subtitle">{subtitle}</span>}
      </div>
      <HealthDot asset={asset} />
    </div>
  );
}

function SmallView({ asset, size, anchors }: ViewProps) {
  return (
    <div className="wt-small-view">
      <div className="wt-small-top">
        <GlyphChip asset={asset} size={12} />
        <HealthDot asset={asset} />
      </div>
      <span className="wt-name">{asset.name}</span>
      <TileContent asset={asset} size={size} anchors={anchors} />
    </div>
  );
}

function WideView({ asset, size, anchors }: ViewProps) {
  return (
    <div className={"wt-wide-view" + (size === "medium" ? "" : " wt-large-view")}>
      {!titleHidden(asset) && <TileHead asset={asset} glyphSize={size === "medium" ? 14 : 16} />}
      <TileContent asset={asset} size={size} anchors={anchors} />
    </div>
  );
}

const VIEWS: Record<TileSizeName, (props: ViewProps) => React.JSX.Element> = {
  icon: IconView,
  row: RowView,
  small: SmallView,
  medium: WideView,
  large: WideView,
  xlarge: WideView,
};

export function SizeView(props: ViewProps) {
  const note = props.size === "icon" ? null : notePreviewOf(props.asset);
  if (note !== null) return <NotePreview text={note} size={props.size} />;
  const View = VIEWS[props.size];
  return <View {...props} />;
}
