import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { viewConfigOf, type SceneAsset } from "../grid/asset";
import { TileMenu } from "../grid/TileMenu";
import { tileSize, type TileSizeName } from "../grid/tileSizes";
import { GlyphChip } from "../grid/views/GlyphChip";
import type { Anchor, AnchorToggle } from "../scene/anchors";
import { IconButton } from "../sheets/IconButton";
import { useBodyClass, useSheetOpen } from "../sheets/useSheetOpen";
import { ItemDetail } from "../widgets/ItemDetail";
import type { ListItem } from "../widgets/listItem";
import { isWebWidget } from "../widgets/webWidget";
import { WidgetDataView } from "../widgets/WidgetDataView";
import type { Box } from "./sheetMotion";
import { useSheetMotion } from "./useSheetMotion";
import "./assetSheet.css";

export interface AssetSheetProps {
  // None means closed; the sheet still draws the last asset while it shrinks away.
  asset: SceneAsset | null;
  onClose: () => void;
  selection?: Anchor[];
  onToggleAnchor?: (entry: AnchorToggle) => void;
  onResize?: (asset: SceneAsset, size: TileSizeName) => void;
  onToggleInteractive?: (asset: SceneAsset, interactive: boolean) => void;
  onToggleHideTitle?: (asset: SceneAsset, hide: boolean) => void;
  onToggleShareLink?: (asset: SceneAsset, hide: boolean) => void;
  readOnly?: boolean;
}

type Presentation = "zoom" | "docked";

const DOCKED_BODY_CLASS = "asset-sheet-dock-open";

function menuSize(asset: SceneAsset): TileSizeName {
  const config = viewConfigOf(asset);
  const number = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 1);
  return tileSize(number(config.widget_size), number(config.widget_rows));
}

function CloseGlyph() {
  return (
    <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2.2} strokeLinecap="round" aria-hidden="true">
      <path d="M6 6l12 12M18 6L6 18" />
    </svg>
  );
}

function DockGlyph({ docked }: { docked: boolean }) {
  return (
    <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={1.9} strokeLinejoin="round" aria-hidden="true">
      <rect x="3" y="4" width="18" height="16" rx="3" />
      {docked ? <path d="M8 9h8v6H8z" /> : <path d="M15 4v16" />}
    </svg>
  );
}

// One asset shown large: a web widget's page, or its native widget data in
// full, grown out of its tile and shrunk back into it.
export function AssetSheet({
  asset,
  onClose,
  selection = [],
  onToggleAnchor,
  onResize,
  onToggleInteractive,
  onToggleHideTitle,
  onToggleShareLink,
  readOnly = false,
}: AssetSheetProps) {
  const [drawn, setDrawn] = useState<SceneAsset | null>(asset);
  const [presentation, setPresentation] = useState<Presentation>("zoom");
  const [detail, setDetail] = useState<ListItem | null>(null);
  const [detailFor, setDetailFor] = useState<string | null>(null);
  const sheet = useRef<HTMLElement>(null);
  const motion = useSheetMotion(sheet);
  const switchedFrom = useRef<Box | null>(null);

  if (asset && asset !== drawn) setDrawn(asset);
  const openId = asset?.id ?? null;
  // An item detail belongs to the asset it was opened on and to this opening.
  if (detail && detailFor !== openId) {
    setDetail(null);
    setDetailFor(null);
  }

  const drawnId = useRef<string | null>(null);
  drawnId.current = drawn?.id ?? null;
  useLayoutEffect(() => {
    if (openId) {
      motion.open(openId);
      return;
    }
    const closing = drawnId.current;
    if (!closing) return;
    motion.close(closing, () => {
      setDrawn(null);
      setPresentation("zoom");
    });
  }, [openId, motion]);

  useLayoutEffect(() => {
    const before = switchedFrom.current;
    switchedFrom.current = null;
    motion.moveFrom(before);
  }, [presentation, motion]);

  useSheetOpen((event) => {
    if (event.defaultPrevented) return;
    // An open menu in the sheet takes this Escape for itself.
    if (sheet.current?.querySelector(".tile-menu-pop")) return;
    if (detail) setDetail(null);
    else onClose();
  }, Boolean(openId));

  const docked = presentation === "docked";
  useBodyClass(DOCKED_BODY_CLASS, docked && Boolean(drawn));

  const openItem = useCallback(
    (item: ListItem) => {
      setDetail(item);
      setDetailFor(openId);
    },
    [openId],
  );

  if (!drawn) return null;

  const switchPresentation = () => {
    // A shrinking sheet keeps its form: a switch now would cut the shrinking
    // short, and the sheet would stay drawn with nothing open.
    if (!asset) return;
    switchedFrom.current = motion.measure();
    setPresentation(docked ? "zoom" : "docked");
  };
  const web = isWebWidget(drawn);
  const hideTitle = viewConfigOf(drawn).hide_title === true;
  const health = typeof drawn.health === "string" && drawn.health !== "" ? drawn.health : null;
  const name = drawn.name || "Untitled asset";

  const actions = (
    <div className="asset-sheet-actions">
      {!detail && !web && health && (
        <span className={`asset-sheet-health-dot wt-health-${health}`} title={health} role="img" aria-label={`Health: ${health}`} />
      )}
      {!detail && !readOnly && (
        <TileMenu
          asset={drawn}
          size={menuSize(drawn)}
          onResize={onResize}
          onToggleInteractive={onToggleInteractive}
          onToggleHideTitle={onToggleHideTitle}
          onToggleShareLink={onToggleShareLink}
        />
      )}
      <IconButton className="asset-sheet-button" label={docked ? "Show full size" : "Dock to sidebar"} pressed={docked} onClick={switchPresentation}>
        <DockGlyph docked={docked} />
      </IconButton>
      <IconButton className="asset-sheet-button" label="Close" onClick={onClose}>
        <CloseGlyph />
      </IconButton>
    </div>
  );

  const header = detail ? (
    <header className="asset-sheet-head">
      <button type="button" className="asset-sheet-back" aria-label="Back" onClick={() => setDetail(null)}>
        ‹
      </button>
      <h2 className="asset-sheet-title">{detail.title}</h2>
      {actions}
    </header>
  ) : (
    <header className={"asset-sheet-head" + (hideTitle ? " no-title" : "")}>
      {!hideTitle && (
        <>
          <GlyphChip asset={drawn} size={16} />
          <h2 className="asset-sheet-title" title={drawn.description ?? undefined}>
            {name}
          </h2>
        </>
      )}
      {actions}
    </header>
  );

  return createPortal(
    <>
      {!docked && asset && <div className="sheet-backdrop asset-sheet-backdrop" onClick={onClose} />}
      <section
        ref={sheet}
        className={"asset-sheet " + (docked ? "asset-sheet-docked" : "asset-sheet-zoom") + (web && !detail ? " web" : "")}
        role="dialog"
        aria-modal={!docked}
        aria-label={name}
      >
        {web && !detail ? <div className="asset-sheet-chrome">{actions}</div> : header}
        <div className="asset-sheet-body">
          {detail ? (
            <ItemDetail item={detail} />
          ) : (
            <WidgetDataView asset={drawn} selection={selection} onToggleAnchor={onToggleAnchor} onOpenItem={openItem} />
          )}
        </div>
      </section>
    </>,
    document.body,
  );
}
