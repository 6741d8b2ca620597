import { describe, expect, it } from "vitest";
import type { SceneAsset } from "../src/grid/asset";
import { gridOrder, keepOrder, moveTo, partitionIcons } from "../src/grid/gridOrder";
import { cellWidth, columnsFor, GRID_ROWS, gridHeight, layoutTiles } from "../src/grid/layoutTiles";
import { storedSize, tileSize, TILE_SIZES, type TileSizeName } from "../src/grid/tileSizes";
import { sizeAt } from "../src/grid/useTileResize";
import { coveringTile, hoveredCell } from "../src/grid/useGridDrag";
import { moveShows } from "../src/grid/visibleBand";
import { catchUp, drawPlacements, type Drawn } from "../src/grid/drawnPlacements";
import type { Placement } from "../src/grid/layoutTiles";

const sized = (id: string, cols: unknown, rows: unknown, extra: Record<string, unknown> = {}): SceneAsset => ({
  id,
  view_config: { widget_size: cols, widget_rows: rows, ...extra },
});

describe("tile sizes", () => {
  it.each([
    [1, 1, "icon"], [1, 4, "icon"], [2, 1, "small"], [3, 4, "small"], [4, 1, "row"], [4, 2, "medium"],
    [4, 3, "medium"], [4, 4, "large"], [7, 9, "large"], [8, 1, "xlarge"], [12, 2, "xlarge"],
  ] as const)("%i columns × %i rows is %s", (cols, rows, size) => {
    expect(tileSize(cols, rows)).toBe(size);
  });

  it.each([
    [{ widget_size: 8, widget_rows: 1 }, "xlarge"],
    [{ widgetSize: 4, widgetRows: 2 }, "medium"],
    [{ widget_size: "large", widget_rows: 4 }, "icon"],
    [{ widget_size: 4, widget_rows: Number.NaN }, "row"],
    [{}, "icon"],
  ])("a stored view of %j is %s", (view_config, size) => {
    expect(storedSize({ id: "a", view_config })).toBe(size);
  });
});

describe("grid order", () => {
  it.each([
    ["icons trail the other tiles", [sized("i1", 1, 1), sized("s", 2, 2), sized("i2", 1, 1), sized("r", 4, 1)], ["s", "r", "i1", "i2"]],
    ["by sort order", [sized("b", 2, 2, { sort_order: 2 }), sized("a", 2, 2, { sort_order: 1 })], ["a", "b"]],
    ["sortOrder is read too, and no order sorts last", [sized("n", 2, 2), sized("o", 2, 2, { sortOrder: 5 })], ["o", "n"]],
    [
      "then by age, unknown ages last",
      [{ ...sized("new", 2, 2), created_at: "2024-05-02" }, { ...sized("bad", 2, 2), created_at: "soon" }, { ...sized("old", 2, 2), created_at: "2024-01-01" }],
      ["old", "new", "bad"],
    ],
    ["then the given order", [sized("x", 2, 2), sized("y", 2, 2)], ["x", "y"]],
  ])("%s", (_, assets, order) => {
    expect(gridOrder(assets as SceneAsset[])).toEqual(order);
  });

  it("keeps its own order during a drag: vanished ids leave, new ones come last", () => {
    expect(keepOrder(["b", "a", "c"], ["a", "d", "b"])).toEqual(["b", "a", "d"]);
  });

  it("moves an id to a position and partitions icons after the rest", () => {
    expect(moveTo(["a", "b", "c", "d"], "d", 1)).toEqual(["a", "d", "b", "c"]);
    const sizes: Record<string, TileSizeName> = { a: "icon", b: "small", c: "icon", d: "row" };
    expect(partitionIcons(["a", "b", "c", "d"], (id) => sizes[id])).toEqual(["b", "d", "a", "c"]);
  });
});

const tiles = (...sizes: TileSizeName[]) => sizes.map((size, i) => ({ id: `t${i}`, size }));
const boxes = (placements: ReturnType<typeof layoutTiles>) => placements.map((p) => [p.id, p.col, p.row, p.cols, p.rows]);

describe("layout", () => {
  it.each([
    ["first fit fills the gaps left of a tall tile", 8, tiles("large", "medium", "medium", "small"), [
      ["t0", 0, 0, 4, 4], ["t1", 4, 0, 4, 2], ["t2", 4, 2, 4, 2], ["t3", 0, 4, 2, 2]]],
    ["an xlarge tile in four columns takes the full width", 4, tiles("xlarge", "small"), [["t0", 0, 0, 4, 4], ["t1", 0, 4, 2, 2]]],
    ["icons start below every other tile", 8, tiles("icon", "small", "icon", "row"), [
      ["t1", 0, 0, 2, 2], ["t3", 2, 0, 4, 1], ["t0", 0, 2, 1, 1], ["t2", 1, 2, 1, 1]]],
  ] as const)("%s", (_, columns, input, expected) => {
    expect(boxes(layoutTiles(input, columns))).toEqual(expected);
  });

  it("stacks what does not fit into the bounded grid below everything, taking no cells", () => {
    // Large tiles in four columns: the scan never starts one at row 396 or later.
    const placements = layoutTiles(tiles(...Array<TileSizeName>(102).fill("large"), "small"), 4);
    expect(placements.slice(0, 99).every((p, i) => p.row === 4 * i && p.col === 0)).toBe(true);
    expect(boxes(placements.slice(99))).toEqual([
      ["t99", 0, 396, 4, 4],
      ["t100", 0, 400, 4, 4],
      ["t101", 0, 404, 4, 4],
      // The stacked tiles took no cells, so a small one still fits at row 396.
      ["t102", 0, 396, 2, 2],
    ]);
    expect(GRID_ROWS).toBe(400);
    expect(gridHeight(placements)).toBe(408 * 96 + 407 * 8);
  });

  it.each([
    [899, 4], [900, 8], [0, 4],
  ])("a grid %i px wide has %i columns", (width, columns) => {
    expect(columnsFor(width)).toBe(columns);
  });

  it("measures cells and the grid's height", () => {
    expect(cellWidth(1000, 8)).toBe(118);
    expect(cellWidth(0, 8)).toBe(0);
    expect(gridHeight([])).toBe(0);
    expect(gridHeight(layoutTiles(tiles("medium"), 8))).toBe(200);
  });
});

describe("pointer geometry", () => {
  it.each([
    // x, y from the tile's corner with 100 px cells in 4 columns
    [400, 200, 4, "medium"],
    [200, 200, 4, "small"],
    [10_000, 10_000, 4, "large"],
    [10_000, 10_000, 8, "xlarge"],
    [0, 0, 4, "icon"],
    [200, 0, 4, "small"],
    [400, 0, 4, "row"],
  ] as const)("a grip dragged to (%i, %i) in %i columns asks for %s", (x, y, columns, size) => {
    expect(sizeAt(x, y, 100, columns)).toBe(size);
  });

  it("finds the hovered cell and the tile that covers it", () => {
    expect(hoveredCell(-50, -50, 100, 4)).toEqual({ col: 0, row: 0 });
    expect(hoveredCell(5000, 250, 100, 4)).toEqual({ col: 3, row: 2 });
    const placements = layoutTiles(tiles("medium", "small"), 8);
    expect(coveringTile(placements, 5, 1)?.id).toBe("t1");
    expect(coveringTile(placements, 7, 0)).toBeUndefined();
    expect(TILE_SIZES.xlarge).toEqual({ cols: 8, rows: 4 });
  });

  // A band of 0..800 px seen; tiles 200 px high.
  it.each([
    ["stays in sight", 100, 300, true],
    ["comes into sight from below", 1000, 500, true],
    ["leaves the sight downwards", 700, 1200, true],
    ["passes through the sight", -400, 1200, true],
    ["stays below the sight", 900, 1500, false],
    ["stays above the sight", -900, -400, false],
    ["ends where the sight ends", 800, 1000, false],
  ] as const)("a tile that %s shows its move: %s", (_, from, to, shows) => {
    const span = (top: number) => ({ top, bottom: top + 200 });
    expect(moveShows(span(from), span(to), { top: 0, bottom: 800 })).toBe(shows);
  });

  it("shows no move while nothing of the grid is in sight", () => {
    expect(moveShows({ top: 0, bottom: 200 }, { top: 100, bottom: 300 }, { top: 500, bottom: 500 })).toBe(false);
  });
});

describe("drawn placements", () => {
  const at = (id: string, row: number, col = 0): Placement => ({ id, col, row, cols: 2, rows: 1 });
  // Rows 0 to 3 are in sight.
  const shows = (from: Placement, to: Placement) => Math.min(from.row, to.row) < 4;
  const drawnAt = (drawn: Drawn) => Object.fromEntries([...drawn.byId].map(([id, p]) => [id, p.row]));

  it.each([
    ["stays", 1, 1, false, { row: 1, jumps: false, behind: false }],
    ["moves in sight", 1, 2, false, { row: 2, jumps: false, behind: false }],
    ["moves in sight during a drag", 1, 9, true, { row: 9, jumps: false, behind: false }],
    ["moves out of sight", 6, 9, false, { row: 9, jumps: true, behind: false }],
    ["moves out of sight during a drag", 6, 9, true, { row: 6, jumps: true, behind: true }],
  ] as const)("a tile that %s", (_, from, to, defer, expected) => {
    const before = drawPlacements([at("a", from)], { byId: new Map(), jumping: new Set() }, shows, false);
    const after = drawPlacements([at("a", to)], before, shows, defer);
    expect({ row: after.byId.get("a")!.row, jumps: after.jumping.has("a"), behind: after.behind.includes("a") }).toEqual(expected);
  });

  it("keeps the placement of a tile that did not move, so it is not drawn again", () => {
    const first = at("a", 1);
    const drawn = drawPlacements([first], { byId: new Map(), jumping: new Set() }, shows, false);
    expect(drawPlacements([at("a", 1)], drawn, shows, true).byId.get("a")).toBe(first);
  });

  it("draws the tiles left behind a few at a time, and all of them when the drag ends", () => {
    const layout = (rows: number[]) => rows.map((row, i) => at(`t${i}`, row));
    const start = drawPlacements(layout([5, 6, 7, 8, 9]), { byId: new Map(), jumping: new Set() }, shows, true);
    const target = layout([6, 7, 8, 9, 10]);
    const targets = new Map(target.map((p) => [p.id, p]));
    let drawn = drawPlacements(target, start, shows, true);
    expect(drawn.behind).toEqual(["t0", "t1", "t2", "t3", "t4"]);
    drawn = drawPlacements(target, catchUp(drawn, targets, 2), shows, true);
    expect(drawnAt(drawn)).toEqual({ t0: 6, t1: 7, t2: 7, t3: 8, t4: 9 });
    expect(drawn.behind).toEqual(["t2", "t3", "t4"]);
    // Caught up, they still jump, out of sight as they are.
    expect([...drawn.jumping]).toEqual(["t0", "t1", "t2", "t3", "t4"]);
    expect(drawnAt(drawPlacements(target, drawn, shows, false))).toEqual({ t0: 6, t1: 7, t2: 8, t3: 9, t4: 10 });
    expect(drawPlacements(target, drawn, shows, false).behind).toEqual([]);
  });
});
