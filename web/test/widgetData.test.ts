import { describe, expect, it } from "vitest";
import { tableRowAnchor } from "../src/widgets/anchors";
import { anchorTapEntry, setSelectedMessage } from "../src/widgets/frameMessages";
import { readListItem } from "../src/widgets/listItem";
import { isWebWidget, tileFramesWidget, webViewDescription } from "../src/widgets/webWidget";
import { webWidgetAddress } from "../src/widgets/webWidgetAddress";
import {
  hasNativeContent,
  readDocument,
  readImage,
  readListRows,
  readRecord,
  readStat,
  readTable,
} from "../src/widgets/widgetData";

describe("widget data readers", () => {
  it.each([
    ["document", { type: "document", content: "x", title: "T", word_count: 3, reading_time_minutes: "2" }, { content: "x", title: "T", wordCount: 3 }],
    ["empty document", { type: "document", content: "" }, undefined],
    ["document without its type", { content: "x" }, undefined],
  ])("%s", (_, data, expected) => {
    expect(readDocument(data)).toEqual(expected);
  });

  it.each([
    ["image", { type: "image", url: "https://x/a.png", alt: "A", title: 3 }, { url: "https://x/a.png", alt: "A" }],
    ["image without address", { type: "image", url: "" }, undefined],
  ])("%s", (_, data, expected) => {
    expect(readImage(data)).toEqual(expected);
  });

  it("reads every row form of a table", () => {
    const table = readTable({
      type: "table",
      headers: ["a", "b"],
      rows: [["1", 2, null], { b: true, a: { n: 1 } }, 7, [undefined]],
      row_ids: ["r0", 5, null],
      rowTargetAssetIds: ["ast_1", "", 3],
    });
    expect(table).toEqual({
      headers: ["a", "b"],
      rows: [["1", "2", ""], ['{"n":1}', "true"], ["7"], [""]],
      totalRows: 4,
      title: undefined,
      rowIds: ["r0", "5", undefined],
      rowTargets: ["ast_1", undefined, undefined],
    });
    expect([0, 1, 2, 9].map((i) => tableRowAnchor(table!.rowIds, i))).toEqual(["row[r0]", "row[5]", "row[row-2]", "row[row-9]"]);
    expect(readTable({ type: "table", rows: [[1]], total_rows: 120, row_target_asset_ids: ["x"], rowTargetAssetIds: ["y"] })).toMatchObject({
      totalRows: 120,
      rowTargets: ["x"],
    });
  });

  it.each([
    ["no headers and no rows", { type: "table", headers: [], rows: [] }],
    ["another type", { type: "list", headers: ["a"] }],
  ])("reads no table from %s", (_, data) => {
    expect(readTable(data)).toBeUndefined();
  });

  it("reads a record's pairs and footer", () => {
    expect(
      readRecord({
        type: "key_value",
        pairs: [{ key: "a", value: 1 }, { key: 2, value: "dropped" }, { key: "b" }],
        footer: [{ label: "Total", value: "$9", emphasized: true }, { value: "no label" }, { label: "Due" }],
      }),
    ).toEqual({
      pairs: [{ key: "a", value: "1" }, { key: "b", value: "" }],
      footer: [{ label: "Total", value: "$9", emphasized: true }, { label: "Due", value: "", emphasized: false }],
    });
    expect(readRecord({ type: "record", pairs: [{ key: "a" }], footer: [] })).toEqual({ pairs: [{ key: "a", value: "" }], footer: undefined });
    expect(readRecord({ type: "record", pairs: [{ key: 1 }] })).toBeUndefined();
  });

  it.each([
    ["metric", { type: "metric", value: 47, label: "NPS" }, { primary: "47", secondary: "NPS" }],
    ["metric without value", { type: "metric" }, { primary: "—", secondary: undefined }],
    ["status by label", { type: "status", label: "Up", status: "ok", detail: "all green" }, { primary: "Up", secondary: "all green" }],
    ["status by status", { type: "status", status: "degraded" }, { primary: "degraded", secondary: undefined }],
    ["status with nothing", { type: "status" }, { primary: "—", secondary: undefined }],
    ["any data with a value", { value: 0, label: "count" }, { primary: "0", secondary: "count" }],
    ["data without one", { type: "document" }, undefined],
  ])("stat of %s", (_, data, expected) => {
    expect(readStat(data)).toEqual(expected);
  });

  it("reads list rows from a list's items, else any rows", () => {
    expect(readListRows({ type: "list", items: [{ title: "a" }], rows: [1, 2] }).map((i) => i.title)).toEqual(["a"]);
    expect(readListRows({ type: "table", rows: [{ name: "n" }, null] }).map((i) => [i.title, i.anchor])).toEqual([
      ["n", "row[0]"],
      ["—", "row[1]"],
    ]);
    expect(readListRows({ type: "list", items: "x" })).toEqual([]);
  });

  it.each([
    ["record", { type: "record", pairs: [{ key: "k" }] }, true],
    ["stat", { value: null }, true],
    ["list with rows", { type: "list", items: [{}] }, true],
    ["empty list", { type: "list", items: [] }, false],
    ["web only", { type: "web", url: "https://w" }, false],
    ["nothing", null, false],
  ])("native content of %s is %s", (_, data, expected) => {
    expect(hasNativeContent(data)).toBe(expected);
  });
});

describe("list items", () => {
  it("normalises an entry with every fallback", () => {
    expect(
      readListItem(
        {
          name: 12, meta: "m", icon: "star", unread: true, badge: { text: "New", color: "ff0000" }, body: "b", url: "https://u",
          external_id: "e", asset_ref: { id: "ast_9" }, tone: "warn", key: "k1",
          details: [{ key: "Owner", value: "Ada" }, "skip"],
        },
        3,
      ),
    ).toEqual({
      title: "12", subtitle: undefined, detail: "m", icon: "star", unread: true, badge: { text: "New", color: "ff0000" }, content: "b",
      url: "https://u", externalId: "e", targetAssetId: "ast_9", tone: "warn", anchor: "item[k1]", details: [{ key: "Owner", value: "Ada" }],
    });
  });

  it.each([
    [{ id: "41", key: "k" }, "item[41]"],
    [{ id: "", key: "k" }, "item[k]"],
    [{ id: 41 }, "row[2]"],
    [undefined, "row[2]"],
  ])("anchor of %j is %s", (entry, anchor) => {
    expect(readListItem(entry, 2).anchor).toBe(anchor);
  });

  it.each([
    [{ title: null, label: "L", tone: "bad", badge: { text: 1 } }, { title: "L", tone: undefined, badge: undefined }],
    [{ targetAssetId: "", target_asset_id: "t", assetRef: { id: "r" } }, { targetAssetId: "t" }],
    [{ assetRef: { id: "" }, asset_ref: { id: "r" } }, { targetAssetId: undefined }],
  ])("reads %j", (entry, expected) => {
    expect(readListItem(entry, 0)).toMatchObject(expected);
  });
});

describe("web widgets", () => {
  it.each([
    ["web data with an address", { type: "web", url: "https://w" }, true],
    ["web data without one and without a view", { type: "web" }, false],
    ["a web view", { type: "document", view: { type: "web" } }, true],
    ["a web view inside the view", { view: { web: { type: "web" } } }, true],
    ["a view of another type", { view: { type: "native" } }, false],
  ])("%s", (_, data, expected) => {
    expect(webViewDescription(data) !== undefined).toBe(expected);
    expect(isWebWidget({ type: "notion/page", widget_data: data })).toBe(expected);
  });

  it.each([
    ["a webview asset", { type: "quenro/webview", widget_data: { type: "document", content: "x" } }, "medium", true],
    ["but not as an icon", { type: "webview", widget_data: null }, "icon", false],
    ["a web view with no native content", { type: "x/y", widget_data: { view: { type: "web" } } }, "small", true],
    ["a web view beside native content", { type: "x/y", widget_data: { view: { type: "web" }, value: 3 } }, "small", false],
    ["no web widget at all", { type: "x/y", widget_data: {} }, "large", false],
  ])("%s framed on a tile: %s", (_, asset, size, expected) => {
    expect(tileFramesWidget(asset, size)).toBe(expected);
  });

  const server = "https://svc.example";
  it.each([
    ["a description with a token", { type: "web", url: "https://w/p" }, "t k", `${server}/api/widgets/a%2Fb/render?token=t%20k`],
    ["a description without a token", { type: "web", url: "https://w/p" }, null, "https://w/p"],
    ["a description's script address", { view: { type: "web", url: "javascript:alert(1)" } }, null, `${server}/api/widgets/a%2Fb/render`],
    ["a share address", { share_url: "https://s.example/share/canvas/scn/ast?x=1" }, null, "https://s.example/share/canvas/scn/ast?x=1&raw=1"],
    ["a share address with a fifth segment", { share_url: "https://s.example/share/canvas/scn/ast/more" }, null, `${server}/api/widgets/a%2Fb/render`],
    ["a share address with a trailing slash", { share_url: "https://s.example/share/canvas/scn/ast/" }, null, `${server}/api/widgets/a%2Fb/render`],
    ["a share address with a script scheme", { share_url: "javascript:/share/canvas/a/b" }, null, `${server}/api/widgets/a%2Fb/render`],
    ["a share address with a token", { share_url: "https://s.example/share/canvas/scn/ast" }, "tok", `${server}/api/widgets/a%2Fb/render?token=tok`],
    ["a render address", { url: "https://o.example/api/widgets/w1/render?lang=fr" }, null, "https://o.example/api/widgets/w1/render?lang=fr"],
    ["a render address at its end", { url: "https://o.example/api/widgets/w1/render" }, null, "https://o.example/api/widgets/w1/render"],
    ["a render address with more path", { url: "https://o.example/api/widgets/w1/render/x" }, null, `${server}/api/widgets/a%2Fb/render`],
    ["a script address shaped like a render address", { url: "javascript:alert(1)//api/widgets/w/render" }, null, `${server}/api/widgets/a%2Fb/render`],
  ])("address for %s", (_, data, token, expected) => {
    expect(webWidgetAddress({ id: "a/b", widget_data: data }, server, token)).toBe(expected);
  });
});

describe("widget frame messages", () => {
  it.each([
    [{ type: "quenro:anchorTap" }, { asset_id: "a" }],
    [{ type: "quenro:anchorTap", anchor: "" }, { asset_id: "a" }],
    [{ type: "quenro:anchorTap", anchor: "cell[3]", target_asset_id: "", targetAssetId: "t2" }, { asset_id: "a", anchor: "cell[3]", target_asset_id: "t2" }],
    [{ type: "quenro:anchorTap", anchor: "x", target_asset_id: "t1", targetAssetId: "t2" }, { asset_id: "a", anchor: "x", target_asset_id: "t1" }],
    [{ type: "quenro:anchorTap", anchor: "x", target_asset_id: 5 }, { asset_id: "a", anchor: "x" }],
    [{ type: "quenro:other", anchor: "x" }, null],
    ["quenro:anchorTap", null],
    [null, null],
  ])("a tap %j toggles %j", (data, expected) => {
    expect(anchorTapEntry(data, "a")).toEqual(expected);
  });

  it("lists only the selection entries that have an anchor", () => {
    expect(setSelectedMessage([{ name: "A" }, { anchor: "row[1]", name: "B" }, { anchor: "row[2]" }])).toEqual({
      type: "quenro:setSelected",
      list: [{ anchor: "row[1]", label: "B" }, { anchor: "row[2]", label: "" }],
    });
  });
});
