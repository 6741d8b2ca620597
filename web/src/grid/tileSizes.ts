import { viewConfigOf, type SceneAsset } from "./asset";

export const TILE_SIZES = {
  icon: { cols: 1, rows: 1 },
  row: { cols: 4, rows: 1 },
  small: { cols: 2, rows: 2 },
  medium: { cols: 4, rows: 2 },
  large: { cols: 4, rows: 4 },
  xlarge: { cols: 8, rows: 4 },
} as const;

export type TileSizeName = keyof typeof TILE_SIZES;

// Also the order of the size chips in the tile menu.
export const TILE_SIZE_NAMES = Object.keys(TILE_SIZES) as TileSizeName[];

// Rows only count from four columns up, and eight columns are always xlarge.
export function tileSize(cols: number, rows: number): TileSizeName {
  if (cols >= 8) return "xlarge";
  if (cols >= 4 && rows >= 4) return "large";
  if (cols >= 4 && rows >= 2) return "medium";
  if (cols >= 4) return "row";
  if (cols >= 2) return "small";
  return "icon";
}

function finiteOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

export function storedSize(asset: SceneAsset): TileSizeName {
  const config = viewConfigOf(asset);
  return tileSize(finiteOr(config.widget_size ?? config.widgetSize, 1), finiteOr(config.widget_rows ?? config.widgetRows, 1));
}

export function sortKey(asset: SceneAsset): number {
  const config = viewConfigOf(asset);
  return finiteOr(config.sort_order ?? config.sortOrder, Number.MAX_SAFE_INTEGER);
}

export function timeKey(asset: SceneAsset): number {
  const time = typeof asset.created_at === "string" ? Date.parse(asset.created_at) : NaN;
  return Number.isNaN(time) ? Number.MAX_SAFE_INTEGER : time;
}
