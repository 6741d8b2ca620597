import { describe, expect, it } from "vitest";
import { normalizePreview, type Preview } from "../src/chat/parts/preview";
import type { ToolCall } from "../src/chat/types";
import { pinBody, previewAsset, previewDescription } from "../src/chatPanel/pinnedAsset";
import { programModeOf } from "../src/chatPanel/programMode";

describe("program mode from the page address", () => {
  it.each<[string, string | undefined]>([
    ["?v2chat=s&program_mode=classic", "classic"],
    ["?program_mode=auto", "auto"],
    ["?program_mode=program", "program"],
    ["?program_mode=off", "classic"],
    ["?program_mode=strict", "program"],
    ["?program_mode=Strict", undefined],
    ["?program_mode=", undefined],
    ["?program_mode=toString", undefined],
    ["?v2chat=s", undefined],
  ])("%s gives %s", (search, mode) => {
    expect(programModeOf(search)).toBe(mode);
  });
});

const preview = (raw: Record<string, unknown>): Preview => normalizePreview({ type: "document", assetRef: { type: "document", name: "Report" }, data: {}, ...raw })!;
const call: ToolCall = { id: "call_1", name: "docs_find", input: {}, status: "completed" };

describe("previews as assets", () => {
  it.each<[Record<string, unknown>, string | null]>([
    [{ subtitle: "Q3", content: "ignored" }, "Q3"],
    [{ items: [{ subtitle: "first", snippet: "line" }, { subtitle: "second" }] }, "first · line"],
    [{ items: [{}], content: "  spaced \n out  " }, "spaced out"],
    [{ content: "x".repeat(200) }, `${"x".repeat(117)}...`],
    [{ content: "   " }, null],
    [{}, null],
  ])("data %j is described as %j", (data, description) => {
    expect(previewDescription(preview({ data }))).toBe(description);
  });

  it("falls back to the preview's view for the description", () => {
    expect(previewDescription(preview({ view: "table" }))).toBe("table");
  });

  it("makes a row-sized asset with a tool id and pins it with the tool's external id", () => {
    const p = preview({ data: { content: "hello" }, fields: { owner: "ana" } });
    const asset = previewAsset(p, call);
    expect(asset).toMatchObject({ id: "tool-preview-call_1", external_id: null, view_config: { widget_size: 4, widget_rows: 1 }, description: "hello" });
    expect(pinBody(p, call, asset)).toEqual({
      name: "Report",
      description: "",
      type: "document",
      externalId: "tool:call_1",
      metadata: { owner: "ana", data: { content: "hello" }, source_tool_call_id: "call_1", source_tool_name: "docs_find", preview_type: "document" },
      view_config: { widget_size: 4, widget_rows: 1 },
    });
  });

  it("keeps the asset's own id, external id, account and view", () => {
    const p = preview({ assetRef: { type: "sheet", name: "Pipeline", id: "ast_9", externalId: "ext-9", accountId: "acc_1" }, viewConfig: { widget_size: 8, widget_rows: 4 } });
    const asset = previewAsset(p, call);
    expect(asset.id).toBe("ast_9");
    expect(pinBody(p, call, asset)).toMatchObject({ externalId: "ext-9", accountId: "acc_1", view_config: { widget_size: 8, widget_rows: 4 } });
  });
});
