import { memo, type KeyboardEvent, type MouseEvent } from "react";
import type { Anchor, AnchorToggle } from "../scene/anchors";
import type { SceneAsset } from "./asset";
import { TileMenu, type TileActions } from "./TileMenu";
import type { TileSizeName } from "./tileSizes";
import { SizeView } from "./views/SizeViews";
import { tileFramesWidget } from "../widgets/webWidget";
import { WebWidgetFrame } from "../widgets/WebWidgetFrame";

export interface AssetTileProps extends TileActions {
  asset: SceneAsset;
  size: TileSizeName;
  onClick?: (asset: SceneAsset) => void;
  readOnly?: boolean;
  selectMode?: boolean;
  // This asset's entries of the selection.
  anchors?: Anchor[];
  onToggleAnchor?: (entry: AnchorToggle) => void;
}

const MENU_SIZES = new Set<TileSizeName>(["medium", "large", "xlarge"]);
const NO_ANCHORS: Anchor[] = [];

function insideLink(target: EventTarget | null): boolean {
  return target instanceof Element && !!target.closest("a[href]");
}

export const AssetTile = memo(function AssetTile({
  asset,
  size,
  onClick,
  readOnly = false,
  selectMode = false,
  anchors = NO_ANCHORS,
  onToggleAnchor,
  ...actions
}: AssetTileProps) {
  const whole = anchors.find((a) => !a.anchor);
  const activate = (event: MouseEvent | KeyboardEvent) => {
    if (insideLink(event.target) || selectMode) return;
    onClick?.(asset);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    activate(event);
  };

  const framed = tileFramesWidget(asset, size);
  const classes = ["wt", `wt-${size}`];
  if (framed) classes.push("wt-webview");
  if (selectMode) classes.push("wt-selectmode");
  if (whole) classes.push("wt-anchored");

  return (
    <div className={classes.join(" ")} data-asset-id={asset.id}>
      {framed ? (
        <WebWidgetFrame
          asset={asset}
          selectMode={selectMode}
          anchors={anchors}
          onToggleAnchor={onToggleAnchor}
          onOpen={() => onClick?.(asset)}
        />
      ) : (
        <div
          className="wt-surface"
          role="button"
          tabIndex={0}
          aria-label={asset.name || "Untitled asset"}
          onClick={activate}
          onKeyDown={onKeyDown}
        >
          <SizeView asset={asset} size={size} anchors={anchors} />
        </div>
      )}
      {whole && <span className="wt-anchor-badge">{whole.name}</span>}
      {MENU_SIZES.has(size) && !readOnly && (
        <div className="wt-menu-slot">
          <TileMenu asset={asset} size={size} onTile {...actions} />
        </div>
      )}
    </div>
  );
});
