import "./grid.css";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import type { Anchor, AnchorToggle } from "../scene/anchors";
import type { SceneAsset } from "./asset";
import { AssetTile } from "./AssetTile";
import { gridOrder, keepOrder, partitionIcons, sameIds } from "./gridOrder";
import { cellWidth, columnsFor, gridHeight, layoutTiles, slotBox, type Placement } from "./layoutTiles";
import type { TileActions } from "./TileMenu";
import { storedSize, TILE_SIZES, type TileSizeName } from "./tileSizes";
import { useGridDrag } from "./useGridDrag";
import { useGridWidth } from "./useGridWidth";
import { useDrawnPlacements } from "./useDrawnPlacements";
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
  const drawn = useDrawnPlacements(placements, gridRef, drag.draggedId !== null);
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
              placement={drawn.byId.get(id)!}
              size={sizeOf(id)!}
              cell={cell}
              dragged={drag.draggedId === id}
              glides={!drawn.jumping.has(id) || drag.draggedId === id}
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
