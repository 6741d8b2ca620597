import "./grid.css";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import type { Anchor, AnchorToggle } from "../scene/anchors";
import type { SceneAsset } from "./asset";
import { AssetTile } from "./AssetTile";
import { gridOrder, keepOrder, partitionIcons, sameIds } from "./gridOrder";
import { cellWidth, columnsFor, GAP, gridHeight, layoutTiles, ROW_HEIGHT, type Placement } from "./layoutTiles";
import type { TileActions } from "./TileMenu";
import { storedSize, TILE_SIZES, type TileSizeName } from "./tileSizes";
import { useGridDrag } from "./useGridDrag";
import { useGridWidth } from "./useGridWidth";
import { moveShows, visibleBand, type Band } from "./visibleBand";
import { useTileResize } from "./useTileResize";

export interface AssetGridProps extends TileActions {
  assets: SceneAsset[];
  onReorder?: (order: string[]) => void;
  onSelect?: (asset: SceneAsset) => void;
  readOnly?: boolean;
  selectMode?: boolean;
  selection?: Anchor[];
  onToggleAnchor?: (entry: AnchorToggle) => void;
}

const NO_ANCHORS: Anchor[] = [];

export function AssetGrid(props: AssetGridProps) {
  const { assets, readOnly = false, selectMode = false, selection = NO_ANCHORS } = props;
  const gridRef = useRef<HTMLDivElement>(null);
  const width = useGridWidth(gridRef);
  const columns = columnsFor(width);
  const cell = cellWidth(width, columns);

  // Actions are read through a ref so that tiles keep their props across
  // the owner's renders and only the tiles that change draw again.
  const actionsRef = useRef(props);
  actionsRef.current = props;

  const byId = useMemo(() => new Map(assets.map((a) => [a.id, a])), [assets]);
  const byIdRef = useRef(byId);
  byIdRef.current = byId;
  const computed = useMemo(() => gridOrder(assets), [assets]);
  const [order, setOrder] = useState(computed);
  const dragging = useRef(false);

  useEffect(() => {
    setOrder((current) => {
      const next = dragging.current ? keepOrder(current, computed) : computed;
      return sameIds(current, next) ? current : next;
    });
  }, [computed]);

  const resize = useTileResize({ columns, cell, onResize: (id, size) => {
    const asset = byId.get(id);
    if (asset) actionsRef.current.onResize?.(asset, size);
  } });

  const sizeOf = useCallback(
    (id: string): TileSizeName | undefined => {
      if (resize.live?.id === id) return resize.live.size;
      const asset = byId.get(id);
      return asset ? storedSize(asset) : undefined;
    },
    [byId, resize.live],
  );

  const partitioned = useMemo(() => partitionIcons(order.filter((id) => byId.has(id)), sizeOf), [order, byId, sizeOf]);
  const placements = useMemo(
    () => layoutTiles(partitioned.map((id) => ({ id, size: sizeOf(id)! })), columns),
    [partitioned, sizeOf, columns],
  );
  // A tile that did not move keeps its placement object, so only the tiles
  // that moved draw again when the order changes under a drag. Of those,
  // only the ones the user can see glide into place: the packing may shift
  // hundreds of tiles at once, and each gliding tile costs the compositor a
  // layer of its own and a repaint, on screen or not.
  const lastPlacements = useRef(new Map<string, Placement>());
  const jumping = useRef(new Set<string>());
  const placementById = useMemo(() => {
    const next = new Map<string, Placement>();
    const nextJumping = new Set<string>();
    let band: Band | null = null;
    for (const p of placements) {
      const old = lastPlacements.current.get(p.id);
      const same = old && old.col === p.col && old.row === p.row && old.cols === p.cols && old.rows === p.rows;
      next.set(p.id, same ? old : p);
      if (same) {
        if (jumping.current.has(p.id)) nextJumping.add(p.id);
      } else if (old && gridRef.current) {
        band ??= visibleBand(gridRef.current);
        if (!moveShows(slotSpan(old), slotSpan(p), band)) nextJumping.add(p.id);
      }
    }
    lastPlacements.current = next;
    jumping.current = nextJumping;
    return next;
  }, [placements]);

  const drag = useGridDrag({
    gridRef,
    cell,
    columns,
    enabled: !readOnly,
    order: partitioned,
    placements,
    setOrder: (next) => setOrder(partitionIcons(next, sizeOf)),
    onActiveChange: (active) => (dragging.current = active),
    onMoved: (finalOrder) => actionsRef.current.onReorder?.(partitionIcons(finalOrder, sizeOf)),
    onTap: (assetId, target) => {
      const { selectMode: selecting, onToggleAnchor, onSelect } = actionsRef.current;
      // The pointer is captured while pressed, so the release, not a click
      // on the tile, is what opens an asset.
      if (!selecting) {
        const asset = byIdRef.current.get(assetId);
        if (asset) onSelect?.(asset);
        return;
      }
      if (!onToggleAnchor) return;
      const anchored = target?.closest("[data-anchor]");
      const tile = target?.closest("[data-asset-id]");
      if (anchored && tile?.getAttribute("data-asset-id") === assetId) {
        onToggleAnchor({ asset_id: assetId, anchor: anchored.getAttribute("data-anchor")! });
      } else {
        onToggleAnchor({ asset_id: assetId });
      }
    },
  });

  // While a tile is dragged the slots keep the document order they had at the
  // lift: positions come from transforms, and moving elements in the document
  // would restyle, lay out and paint every tile the drop order passes.
  const liftedOrder = useRef<string[] | null>(null);
  liftedOrder.current = drag.draggedId ? keepOrder(liftedOrder.current ?? partitioned, partitioned) : null;
  const slotOrder = liftedOrder.current ?? partitioned;

  const anchorsByAsset = useMemo(() => {
    const map = new Map<string, Anchor[]>();
    for (const entry of selection) map.set(entry.asset_id, [...(map.get(entry.asset_id) ?? []), entry]);
    return map;
  }, [selection]);

  const tileActions = useMemo<TileActions & { onClick: (a: SceneAsset) => void }>(
    () => ({
      onClick: (asset) => {
        if (drag.movedRef.current) return;
        actionsRef.current.onSelect?.(asset);
      },
      onResize: props.onResize && ((a, s) => actionsRef.current.onResize?.(a, s)),
      onToggleInteractive: props.onToggleInteractive && ((a, v) => actionsRef.current.onToggleInteractive?.(a, v)),
      onToggleHideTitle: props.onToggleHideTitle && ((a, v) => actionsRef.current.onToggleHideTitle?.(a, v)),
      onToggleShareLink: props.onToggleShareLink && ((a, v) => actionsRef.current.onToggleShareLink?.(a, v)),
      onRemove: props.onRemove && ((a) => actionsRef.current.onRemove?.(a)),
    }),
    // Only whether an action is given changes what the tiles offer.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [!props.onResize, !props.onToggleInteractive, !props.onToggleHideTitle, !props.onToggleShareLink, !props.onRemove, drag.movedRef],
  );

  const showGrip = !!props.onResize && !readOnly && !selectMode;
  const wrapClass = "widget-grid-wrap" + (selectMode ? " select-mode" : "") + (readOnly ? " read-only" : "");

  return (
    <div className={wrapClass}>
      <div
        ref={gridRef}
        className="widget-grid"
        style={{ height: gridHeight(placements) }}
        {...drag.gridHandlers}
      >
        {cell > 0 &&
          slotOrder.map((id) => (
            <GridSlot
              key={id}
              asset={byId.get(id)!}
              placement={placementById.get(id)!}
              size={sizeOf(id)!}
              cell={cell}
              dragged={drag.draggedId === id}
              glides={!jumping.current.has(id) || drag.draggedId === id}
              resizing={resize.live?.id === id}
              readOnly={readOnly}
              selectMode={selectMode}
              anchors={anchorsByAsset.get(id) ?? NO_ANCHORS}
              showGrip={showGrip}
              actions={tileActions}
              onPressTile={drag.press}
              onPressGrip={resize.press}
              onToggleAnchor={props.onToggleAnchor}
            />
          ))}
      </div>
    </div>
  );
}

interface GridSlotProps {
  asset: SceneAsset;
  placement: Placement;
  size: TileSizeName;
  cell: number;
  dragged: boolean;
  // Whether a change of place is animated.
  glides: boolean;
  resizing: boolean;
  readOnly: boolean;
  selectMode: boolean;
  anchors: Anchor[];
  showGrip: boolean;
  actions: TileActions & { onClick: (a: SceneAsset) => void };
  onPressTile: ReturnType<typeof useGridDrag>["press"];
  onPressGrip: ReturnType<typeof useTileResize>["press"];
  onToggleAnchor?: (entry: AnchorToggle) => void;
}

function slotSpan(placement: Placement): Band {
  const { top, height } = slotBox(placement, 0);
  return { top, bottom: top + height };
}

export function slotBox(placement: Placement, cell: number): { left: number; top: number; width: number; height: number } {
  return {
    left: placement.col * (cell + GAP),
    top: placement.row * (ROW_HEIGHT + GAP),
    width: placement.cols * cell + (placement.cols - 1) * GAP,
    height: placement.rows * ROW_HEIGHT + (placement.rows - 1) * GAP,
  };
}

const GridSlot = memo(function GridSlot({
  asset,
  placement,
  size,
  cell,
  dragged,
  glides,
  resizing,
  readOnly,
  selectMode,
  anchors,
  showGrip,
  actions,
  onPressTile,
  onPressGrip,
  onToggleAnchor,
}: GridSlotProps) {
  const box = slotBox(placement, cell);
  const style: CSSProperties = {
    width: box.width,
    height: box.height,
    // The dragged tile's position belongs to the drag, which follows the
    // pointer without a render; on release it takes its place again.
    transform: dragged ? undefined : `translate(${box.left}px, ${box.top}px)`,
    ["--cols" as string]: placement.cols,
    ["--rows" as string]: placement.rows,
  };
  const className = "widget-slot" + (dragged ? " dragging" : "") + (glides ? "" : " jumps") + (resizing ? " resizing" : "");
  return (
    <div className={className} style={style} onPointerDown={(e) => onPressTile(e, asset.id, box)}>
      <AssetTile
        asset={asset}
        size={size}
        readOnly={readOnly}
        selectMode={selectMode}
        anchors={anchors}
        onToggleAnchor={onToggleAnchor}
        {...actions}
      />
      {showGrip && (
        <div
          className="widget-resize-grip"
          role="slider"
          tabIndex={-1}
          aria-label={`Resize ${asset.name ?? ""}`.trim()}
          aria-valuetext={size}
          aria-valuenow={TILE_SIZES[size].cols * TILE_SIZES[size].rows}
          onPointerDown={(e) => onPressGrip(e, asset.id, storedSize(asset), box)}
        />
      )}
      {resizing && (
        <span className="widget-resize-badge">
          {placement.cols}×{placement.rows}
        </span>
      )}
    </div>
  );
});
