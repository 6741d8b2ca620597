import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { SceneAsset } from "../src/grid/asset";
import type { TileSizeName } from "../src/grid/tileSizes";
import { SizeView } from "../src/grid/views/SizeViews";

const table: SceneAsset = {
  id: "t",
  type: "sheets/sheet",
  name: "Budget",
  widget_data: { type: "table", headers: ["A", "B", "C"], rows: [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], ["x", "y", "z"]], row_ids: ["r0"], total_rows: 10, row_target_asset_ids: ["ast_t"] },
};
const list: SceneAsset = {
  id: "l",
  type: "gh/issues",
  name: "Issues",
  widget_data: {
    type: "list",
    items: [
      { id: "1", title: "Crash", detail: "This one happens whenever the sheet opens", content: "see [log](https://x/)", subtitle: "Sub" },
      { title: "Slow", detail: "2020-01-01T00:00:00Z", tone: "warn" },
    ],
  },
};
const note = (content: string): SceneAsset => ({ id: "n", type: "quenro/note", name: "Note", widget_data: { type: "document", content } });

const view = (asset: SceneAsset, size: TileSizeName, anchors = [{ asset_id: "t", anchor: "row[row-1]", name: "B" }]) =>
  render(<SizeView asset={asset} size={size} anchors={anchors} />).container;

describe("tile views", () => {
  it.each([
    ["medium", 3, 2, "+7 more"],
    ["large", 4, 3, "+6 more"],
  ] as const)("a %s table shows %i rows of %i cells", (size, rows, cells, more) => {
    const c = view(table, size);
    const shown = c.querySelectorAll(".wt-table-row:not(.wt-table-head)");
    expect([shown.length, shown[0]!.querySelectorAll(".wt-table-cell").length, c.querySelector(".wt-more")!.textContent]).toEqual([rows, cells, more]);
    expect([shown[0]!.getAttribute("data-anchor"), shown[0]!.getAttribute("data-target-asset-id"), shown[1]!.getAttribute("data-anchor")]).toEqual([
      "row[r0]", "ast_t", "row[row-1]",
    ]);
    expect(shown[1]!.className).toContain("anchored");
    expect(shown[1]!.querySelector(".wt-anchor-chip")!.textContent).toBe("B");
  });

  it("lists prose details on a line of their own only on large tiles, and dates as ages", () => {
    const medium = view(list, "medium");
    expect([...medium.querySelectorAll(".wt-list-detail")].map((d) => d.textContent)).toEqual(["Jan 1"]);
    expect(medium.querySelector(".wt-list-prose")).toBeNull();
    const large = view(list, "large");
    expect(large.querySelector(".wt-list-prose")!.textContent).toBe("This one happens whenever the sheet opens");
    expect(large.querySelector(".wt-list-content .markdown-link")!.textContent).toBe("log");
    expect(large.querySelector(".wt-list-content a")).toBeNull();
  });

  it.each([
    ["row", "a".repeat(200), 181],
    ["small", "a".repeat(300), 261],
    ["medium", "a".repeat(100), 100],
  ] as const)("a %s note shows its text cut", (size, text, length) => {
    expect(view(note(text), size).querySelector(".wt-note p")!.textContent).toHaveLength(length);
  });

  it("shows a blank note as empty and a small document's reading time", () => {
    expect(view(note("  \n "), "medium").querySelector(".wt-note p")!.textContent).toBe("_Empty note_");
    const doc = { id: "d", type: "docs/doc", name: "Brief", widget_data: { type: "document", content: "x", word_count: 12, reading_time_minutes: 3 } };
    expect(view(doc, "small").querySelector(".wt-doc-meta")!.textContent).toBe("3 min read");
    const words = { ...doc, widget_data: { type: "document", content: "x" } };
    expect(view(words, "small").querySelector(".wt-doc-meta")!.textContent).toBe("0 words");
  });

  it("shows a stat and then the list on large tiles that have no document, table or record", () => {
    const both = { id: "s", type: "x/y", name: "S", widget_data: { value: 5, label: "open", rows: [{ title: "r" }] } };
    const c = view(both, "large");
    expect([c.querySelector(".wt-stat-primary")!.textContent, c.querySelector(".wt-list-title")!.textContent]).toEqual(["5", "r"]);
  });
});
