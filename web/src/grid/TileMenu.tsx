import { useEffect, useRef, useState, type ReactNode } from "react";
import { Glyph } from "../ui/glyphs/glyphs";
import { usePopMenu } from "../ui/usePopMenu";
import { viewConfigOf, WEB_WIDGET_TYPES, type SceneAsset } from "./asset";
import { formatCompactAge } from "./formatCompactAge";
import { openAddress, openInBrowser } from "./safeLink";
import { topLayerProps, useTopLayerPlacement } from "./useTopLayerPlacement";
import { TILE_SIZE_NAMES, TILE_SIZES, type TileSizeName } from "./tileSizes";
import { titleHidden } from "./views/SizeViews";
import { TranslateMenuItem } from "../widgets/TranslateMenuItem";

export interface TileActions {
  onResize?: (asset: SceneAsset, size: TileSizeName) => void;
  onToggleInteractive?: (asset: SceneAsset, interactive: boolean) => void;
  onToggleHideTitle?: (asset: SceneAsset, hide: boolean) => void;
  onToggleShareLink?: (asset: SceneAsset, hide: boolean) => void;
  onRemove?: (asset: SceneAsset) => void;
}

interface TileMenuProps extends TileActions {
  asset: SceneAsset;
  size: TileSizeName;
  // On a tile, a press on the menu must never start a drag or a selection.
  onTile?: boolean;
}

const COPIED_MS = 1200;

function MenuItem({ icon, children, onClick, danger, disabled, trailing, checked }: {
  icon: string;
  children: ReactNode;
  onClick?: () => void;
  danger?: boolean;
  disabled?: boolean;
  trailing?: ReactNode;
  checked?: boolean;
}) {
  return (
    <button
      type="button"
      role={checked === undefined ? "menuitem" : "menuitemcheckbox"}
      aria-checked={checked}
      className={"context-menu-item tile-menu-item" + (danger ? " danger" : "")}
      disabled={disabled}
      onClick={onClick}
    >
      <Glyph name={icon} size={14} />
      <span className="tile-menu-label">{children}</span>
      {trailing}
    </button>
  );
}

export function TileMenu({ asset, size, onTile = false, ...actions }: TileMenuProps) {
  const { open, close, host: root, triggerProps } = usePopMenu({ escape: true });
  const [copied, setCopied] = useState(false);
  const pop = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const copyTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => () => clearTimeout(copyTimer.current), []);
  useTopLayerPlacement(pop, trigger, open);

  const config = viewConfigOf(asset);
  const stamp = asset.updated_at || asset.refreshed_at;
  const address = openAddress(asset);
  const isWebWidget = WEB_WIDGET_TYPES.has(String(asset.type ?? ""));
  const hidden = titleHidden(asset);
  const isPrivate = asset.layer_slug === "private";

  const copy = () => {
    if (!address) return;
    navigator.clipboard.writeText(address).then(
      () => {
        setCopied(true);
        clearTimeout(copyTimer.current);
        copyTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => {},
    );
  };

  const stop = onTile ? (e: { stopPropagation(): void }) => e.stopPropagation() : undefined;

  return (
    <div className="tile-menu" ref={root} onPointerDown={stop} onClick={stop} onKeyDown={stop}>
      <button
        ref={trigger}
        type="button"
        className="tile-menu-trigger"
        aria-label="More"
        {...triggerProps}
      >
        <span aria-hidden="true">•••</span>
      </button>
      {open && (
        <div ref={pop} {...topLayerProps} className="tile-menu-pop menu-panel" role="menu" aria-label={`${asset.name ?? "Asset"} options`}>
          {stamp && (
            <MenuItem icon="clock.arrow.circlepath" disabled>
              Updated {formatCompactAge(stamp)} ago
            </MenuItem>
          )}
          {address && (
            <>
              <MenuItem
                icon="globe"
                onClick={() => {
                  close();
                  openInBrowser(address);
                }}
              >
                Open in Browser
              </MenuItem>
              <MenuItem icon="rectangle.on.rectangle" onClick={copy}>
                {copied ? "Copied" : "Copy Link"}
              </MenuItem>
            </>
          )}
          {isWebWidget && <TranslateMenuItem assetId={asset.id} onChosen={close} />}
          {actions.onResize && (
            <>
              <div className="context-menu-separator" role="separator" />
              <div className="tile-menu-heading">Size</div>
              <div className="tile-menu-sizes">
                {TILE_SIZE_NAMES.map((name) => (
                  <button
                    key={name}
                    type="button"
                    role="menuitemradio"
                    aria-checked={name === size}
                    className={"tile-size-chip" + (name === size ? " current" : "")}
                    onClick={() => {
                      close();
                      actions.onResize!(asset, name);
                    }}
                  >
                    <span>{name}</span>
                    <small>
                      {TILE_SIZES[name].cols}×{TILE_SIZES[name].rows}
                    </small>
                  </button>
                ))}
              </div>
            </>
          )}
          {(actions.onToggleHideTitle || (isWebWidget && actions.onToggleInteractive)) && (
            <div className="context-menu-separator" role="separator" />
          )}
          {isWebWidget && actions.onToggleInteractive && (
            <MenuItem
              icon="bolt"
              checked={config.interactive === true}
              onClick={() => actions.onToggleInteractive!(asset, config.interactive !== true)}
              trailing={<span className={"tile-menu-tick" + (config.interactive === true ? " on" : "")} aria-hidden="true" />}
            >
              Interactive
            </MenuItem>
          )}
          {actions.onToggleHideTitle && (
            <MenuItem icon={hidden ? "eye" : "eye.slash"} onClick={() => actions.onToggleHideTitle!(asset, !hidden)}>
              {hidden ? "Show Title" : "Hide Title"}
            </MenuItem>
          )}
          {actions.onToggleShareLink && (
            <>
              <div className="context-menu-separator" role="separator" />
              <MenuItem
                icon={isPrivate ? "eye" : "eye.slash"}
                onClick={() => {
                  close();
                  actions.onToggleShareLink!(asset, !isPrivate);
                }}
              >
                {isPrivate ? "Show on Share Link" : "Hide from Share Link"}
              </MenuItem>
            </>
          )}
          {actions.onRemove && (
            <>
              <div className="context-menu-separator" role="separator" />
              <MenuItem
                icon="xmark.circle"
                danger
                onClick={() => {
                  close();
                  actions.onRemove!(asset);
                }}
              >
                Remove from scene
              </MenuItem>
            </>
          )}
        </div>
      )}
    </div>
  );
}
