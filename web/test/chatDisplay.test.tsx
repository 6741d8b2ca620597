import { render, screen, fireEvent } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AssetSelection } from "../src/chat/parts/AssetSelection";
import { ChatMarkdown } from "../src/chat/parts/ChatMarkdown";
import { describeError } from "../src/chat/parts/describeError";
import { callDuration, formatDuration } from "../src/chat/parts/durations";
import { groupRepeats } from "../src/chat/parts/groupRepeats";
import { jsonText } from "../src/chat/parts/jsonText";
import { normalizePreview } from "../src/chat/parts/preview";
import { ellipsize, summarizeInput, summarizeOutput } from "../src/chat/parts/summaries";
import { statusLabel } from "../src/chat/parts/toolLook";
import { displayName, distinctTitle, monogram } from "../src/chat/parts/toolNames";
import { ToolRow } from "../src/chat/parts/ToolRow";
import { ToolRun } from "../src/chat/surface/ToolRun";
import type { ToolCall } from "../src/chat/types";

describe("tool names", () => {
  it.each([
    ["mcp__github__create_issue", "Create Issue"],
    ["google_search_console_query", "Query"],
    ["google_drive_list_files", "List Files"],
    ["google", "Google"],
    ["google_", "Google "],
    ["host_exec", "Host Exec"],
    ["mcp__my_server__x", "Mcp  My Server  X"],
    ["s3_put_object", "Put Object"],
    // A call without a name still reads as something.
    ["", "Tool"],
    ["   ", "Tool"],
    ["___", "Tool"],
  ])("%s shows as %s", (name, shown) => {
    expect(displayName(name)).toBe(shown);
  });

  it.each([
    [{ name: "list_files", title: "list files" }, ""],
    [{ name: "list_files", title: "  List-Files " }, ""],
    [{ name: "list_files", title: "Files in ~/docs" }, "Files in ~/docs"],
    [{ name: "list_files", title: "   " }, ""],
    [{ name: "list_files" }, ""],
  ])("distinct title of %o", (call, title) => {
    expect(distinctTitle(call)).toBe(title);
  });

  it.each([
    ["mcp_github_create", "GC"],
    ["llm_summarize", "SU"],
    ["host exec-now", "HE"],
    ["x", "X"],
    ["___", "·"],
  ])("monogram of %s", (name, letters) => {
    expect(monogram(name)).toBe(letters);
  });

  it.each([
    ["running", "running"], ["completed", "done"], ["failed", "failed"], ["rejected", "rejected"], ["suspended", "review"], ["queued", "queued"],
  ])("status %s reads %s", (status, word) => {
    expect(statusLabel(status)).toBe(word);
  });
});

describe("summaries", () => {
  const q100 = "q".repeat(100);
  it.each([
    ["nothing", undefined, ""],
    ["the first text key", { limit: 5, path: "  ~/a   b ", query: "" }, "~/a b"],
    ["a long query", { query: q100 }, `${"q".repeat(77)}…`],
    ["key=value pieces", { limit: 5, deep: { a: 1 }, flag: true }, 'limit=5, deep={"a":1}, flag=true'],
    ["long values are cut", { command: "x".repeat(30) }, `command=${"x".repeat(21)}…`],
  ])("input: %s", (_, input, summary) => {
    expect(summarizeInput(input)).toBe(summary);
  });

  it("stops adding pieces once they pass 80 characters", () => {
    const input = Object.fromEntries(Array.from({ length: 8 }, (_, i) => [`key${i}`, "v".repeat(20)]));
    const summary = summarizeInput(input);
    expect(summary).toHaveLength(78);
    expect(summary.endsWith("…")).toBe(true);
  });

  it.each([
    ["null", null, ""],
    ["a text", "  many\n\nlines  ", "many lines"],
    ["a number", 42, "42"],
    ["results with titles", { results: [{ title: "A" }, { title: "B" }] }, "2 results · A"],
    ["a content list", { content: [{ type: "image" }, { type: "text", text: "hello" }] }, "hello"],
    ["a message key", { ok: true, message: "Saved" }, "Saved"],
    ["a list of texts", ["a", "b"], "2 items · a"],
    ["an empty list", { items: [] }, ""],
    ["a nested payload", { payload: { summary: "deep" } }, "deep"],
    ["a count with a type", { count: 3, type: "search_hits" }, "3 search hits"],
    ["a count without a type", { total: 7 }, "7 items"],
    ["fields otherwise", { a: 1, b: [1], c: {}, d: 2 }, "4 fields · a, b, c"],
    ["a read file", { path: "/h/a.txt", content: "x", encoding: "utf8" }, "3 fields · path, content, encoding"],
    ["too deep", { data: { data: { data: { data: { data: { summary: "x" } } } } } }, "1 fields · data"],
  ])("output: %s", (_, output, summary) => {
    expect(summarizeOutput(output)).toBe(summary);
  });

  it.each([
    ["short", 80, "short"],
    ["a  b\tc", 80, "a b c"],
    ["abcdef", 4, "abc…"],
  ])("ellipsize %j to %d", (text, length, cut) => {
    expect(ellipsize(text, length)).toBe(cut);
  });

  it.each([
    ["a text", "hi", "hi"],
    ["an object", { a: 1 }, '{\n  "a": 1\n}'],
    ["what JSON cannot write", 10n, "10"],
  ])("json text of %s", (_, value, text) => {
    expect(jsonText(value)).toBe(text);
  });
});

describe("error descriptions", () => {
  it.each([
    ["canceled in any case", "CANCELED", { title: "Stopped", clean: true, tone: "status" }],
    ["the engine's own failure", "Request failed (404)", { title: "Couldn't complete", message: "Request failed (404)", clean: true, tone: "error" }],
    ["a label, 529 and a JSON body", '[anthropic] 529 {"error":{"message":"Overloaded"}}', { title: "Provider overloaded · anthropic", message: "Overloaded", clean: false }],
    ["a status and a cut text", "[gateway] 503 upstream unavailable :: retry later", { title: "Provider unavailable · gateway", message: "upstream unavailable" }],
    ["digits alone are no status", "503 upstream unavailable", { title: "Couldn't complete", clean: true }],
    ["a code inside the body", 'provider said {"error":{"code":429,"message":"slow down"}}', { title: "Rate limit reached", message: "slow down" }],
    ["words decide without a code", 'oops {"message":"Invalid API key"}', { title: "Authentication failed", message: "Invalid API key" }],
    ["credits", '{"error":{"type":"credit_exhausted"}}', { title: "Out of credits", message: "credit_exhausted" }],
    ["nothing known", "xyz 123 {}", { title: "Error", message: "xyz 123" }],
  ])("%s", (_, text, expected) => {
    expect(describeError(text)).toMatchObject(expected);
  });
});

const completed = (name: string, input: Record<string, unknown>, id: string): ToolCall => ({ id, name, input, status: "completed" });

describe("groupRepeats", () => {
  it.each([
    ["three same completed calls", [completed("a", { x: 1 }, "1"), completed("a", { x: 1 }, "2"), completed("a", { x: 1 }, "3")], [["1", 3]]],
    ["a running call splits the group", [completed("a", {}, "1"), { ...completed("a", {}, "2"), status: "running" }, completed("a", {}, "3")], [["1", 1], ["2", 1], ["3", 1]]],
    ["another input opens a new group", [completed("a", { x: 1 }, "1"), completed("a", { x: 2 }, "2")], [["1", 1], ["2", 1]]],
    ["another name opens a new group", [completed("a", {}, "1"), completed("b", {}, "2"), completed("b", {}, "3")], [["1", 1], ["2", 2]]],
  ] as [string, ToolCall[], [string, number][]][])("%s", (_, calls, groups) => {
    expect(groupRepeats(calls).map((g) => [g.call.id, g.count])).toEqual(groups);
  });
});

describe("durations and previews", () => {
  it("measures a call from running to done, and a call never seen running takes 0 ms", () => {
    expect(callDuration({ id: "d1", name: "n", input: {}, status: "running" })).toBeUndefined();
    expect(callDuration({ id: "d1", name: "n", input: {}, status: "completed" })).toEqual(expect.any(Number));
    expect(callDuration({ id: "d2", name: "n", input: {}, status: "completed" })).toBe(0);
    expect(callDuration({ id: "d3", name: "n", input: {}, status: "running", durationMs: 1500 })).toBe(1500);
    expect([formatDuration(0), formatDuration(999), formatDuration(1500)]).toEqual(["0ms", "999ms", "1.5s"]);
  });

  it.each([
    ["no data", { assetRef: { type: "t", name: "n" } }, null],
    ["an asset without a name", { data: {}, assetRef: { type: "t", name: "" } }, null],
    ["the data's type", { data: { type: "table" }, assetRef: { type: "t", name: "n", id: 5 } }, { type: "table", data: { type: "table" }, assetRef: { type: "t", name: "n" } }],
    ["view_config and flags", { type: "doc", data: {}, assetRef: { type: "t", name: "n", icon: "doc" }, view_config: { widget_size: 2 }, pinnable: false },
      { type: "doc", data: {}, assetRef: { type: "t", name: "n", icon: "doc" }, viewConfig: { widget_size: 2 }, pinnable: false }],
  ])("preview: %s", (_, value, preview) => {
    expect(normalizePreview(value)).toEqual(preview);
  });
});

describe("chat markdown", () => {
  it("shows HTML as text and drops addresses of other schemes", () => {
    const { container } = render(
      <ChatMarkdown text={'<b>bold?</b> <img src=x onerror="alert(1)">\n\n[ok](https://a.test) [bad](javascript:alert(1)) [rel](/docs)\nnext line'} />,
    );
    expect(container.querySelector("b, img[onerror]")).toBeNull();
    expect(container.textContent).toContain("<b>bold?</b>");
    const links = [...container.querySelectorAll("a")].map((a) => [a.textContent, a.getAttribute("href"), a.getAttribute("target"), a.getAttribute("rel")]);
    expect(links).toEqual([
      ["ok", "https://a.test", "_blank", "noreferrer noopener"],
      ["bad", null, "_blank", "noreferrer noopener"],
      ["rel", "/docs", "_blank", "noreferrer noopener"],
    ]);
    expect(container.querySelectorAll("br")).toHaveLength(1);
  });

  it("maps headings, tables and task lists to the chat's blocks", () => {
    const { container } = render(<ChatMarkdown text={"# Big\n## Mid\n#### Small\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n\n3. three"} />);
    expect([...container.querySelectorAll("h3,h4,h5")].map((h) => h.className)).toEqual(["quenro-chat-md-h3", "quenro-chat-md-h4", "quenro-chat-md-h5"]);
    expect(container.querySelector(".quenro-chat-md-table-wrap > table.quenro-chat-md-table")).not.toBeNull();
    expect(container.querySelector("input[type=checkbox]")).not.toBeNull();
    expect(container.querySelector("ol")!.getAttribute("start")).toBe("3");
  });
});

describe("the tool row", () => {
  const noop = () => {};
  it("summarises a failed call by its error's title and opens onto its detail", () => {
    const call: ToolCall = { id: "f1", name: "host_read_file", input: { path: "/etc/shadow" }, status: "failed", error: "path is outside the accessible area (/etc/shadow)" };
    const { container } = render(<ToolRow call={call} approve={noop} reject={noop} />);
    expect(container.querySelector(".quenro-chat-op-summary")!.textContent).toBe("Couldn't complete");
    expect(container.querySelector(".quenro-chat-op-meta")!.textContent).toBe("failed");
    fireEvent.click(screen.getByRole("button", { expanded: false }));
    expect(container.textContent).toContain('"path": "/etc/shadow"');
    expect(container.querySelector(".quenro-chat-errcard-msg")!.textContent).toBe("path is outside the accessible area (/etc/shadow)");
  });

  // A snapshot's tool part without a name as text reads as a call with the name "".
  it("names a call without a name with a neutral word", () => {
    const { container } = render(<ToolRow call={{ id: "n1", name: "", input: { path: "notes.md" }, status: "completed" }} approve={noop} reject={noop} />);
    expect(container.querySelector(".quenro-chat-op-name")!.textContent).toBe("Tool");
    expect(container.querySelector(".quenro-chat-op-glyph")!.textContent).not.toBe("·");
    expect(container.querySelector(".quenro-chat-op-glyph svg")).not.toBeNull();
    expect(container.querySelector(".quenro-chat-op-summary")!.textContent).toBe("notes.md");
  });

  it.each([
    ["client", "Run"],
    ["approval", "Approve"],
  ])("a suspended call for %s offers %s and Reject", (target, first) => {
    const calls: string[] = [];
    render(
      <ToolRow call={{ id: "s1", name: "quenro_update_asset", input: {}, status: "suspended", target }} approve={(id) => calls.push(`approve ${id}`)} reject={(id) => calls.push(`reject ${id}`)} />,
    );
    fireEvent.click(screen.getByRole("button", { name: first }));
    fireEvent.click(screen.getByRole("button", { name: "Reject" }));
    expect(calls).toEqual(["approve s1", "reject s1"]);
  });
});

describe("inline shown views", () => {
  const shown = (name: string, output: unknown): ToolCall => ({ id: `s-${name}`, name, input: {}, status: "completed", output });
  const run = (calls: ToolCall[]) =>
    render(<ToolRun calls={calls} children={new Map()} keyPrefix="m1:" approve={() => {}} reject={() => {}} />).container;

  it("shows a show or show_asset call with inlineRender in place of its row", () => {
    const view = run([
      shown("show", { inlineRender: true, title: "Launch notes", content: "**Ready** to go" }),
      shown("show_asset", { inlineRender: true, kind: "text", content: "<b>as typed</b>" }),
      shown("show", { content: "not inline" }),
      shown("render", { inlineRender: true, content: "another tool" }),
    ]);
    expect([...view.querySelectorAll(".quenro-chat-shown")].map((e) => e.getAttribute("data-kind"))).toEqual(["markdown", "text"]);
    expect([...view.querySelectorAll(".quenro-chat-op")].map((e) => e.getAttribute("data-tool"))).toEqual(["show", "render"]);
    const [notes, typed] = view.querySelectorAll(".quenro-chat-shown");
    expect(notes!.querySelector(".quenro-chat-shown-title")!.textContent).toBe("Launch notes");
    expect(notes!.querySelector("strong")!.textContent).toBe("Ready");
    expect(typed!.querySelector("pre")!.textContent).toBe("<b>as typed</b>");
    expect(typed!.querySelector("b, .quenro-chat-shown-title")).toBeNull();
  });

  it.each<[string, Record<string, unknown>, string, Record<string, string | null>, string]>([
    ["a widget with its size", { kind: "widget", widget: { type: "chart", size: "large" }, content: { points: [1, 2] } }, "widget", { "data-widget-type": "chart", "data-widget-size": "large" }, "chart · large"],
    ["a widget without type or size", { kind: "widget", widget: "bar", content: "x" }, "widget", { "data-widget-type": "", "data-widget-size": "medium" }, ""],
    ["data as JSON", { kind: "data", content: { rows: 2 } }, "data", {}, '{\n  "rows": 2\n}'],
    ["an unknown kind with text-less content", { kind: "slides", content: [1] }, "markdown", {}, "[\n  1\n]"],
  ])("%s", (_, output, kind, attributes, text) => {
    const view = run([shown("show", { inlineRender: true, ...output })]).querySelector(".quenro-chat-shown")!;
    expect(view.getAttribute("data-kind")).toBe(kind);
    const widget = view.querySelector(".quenro-chat-shown-widget");
    for (const [name, value] of Object.entries(attributes)) expect(widget!.getAttribute(name)).toBe(value);
    expect((widget?.querySelector(".quenro-chat-shown-widget-label") ?? view.querySelector("pre"))!.textContent).toBe(text);
    if (widget) expect(widget.querySelector("pre")!.textContent).toBe(jsonText(output.content));
  });
});

describe("asset selections", () => {
  const doc = { type: "document", data: { body: "Agenda" }, assetRef: { type: "quenro/note", name: "Agenda", id: "ast_1", icon: "doc.text" } };
  const sheet = { data: { rows: [] }, assetRef: { type: "google/sheet", name: "Budget sheet", externalId: "x9", icon: "no-such-glyph" } };
  const part = { title: "Picked for this job", assets: [doc, { assetRef: { type: "t", name: "no data" } }, sheet] };

  it("shows each entry as a preview with its input data, counting only real previews", () => {
    const seen: [string, ToolCall, string][] = [];
    const view = render(
      <AssetSelection part={part} render={(preview, call, source) => (seen.push([preview.assetRef.name, call, source]), <p>view of {preview.assetRef.name}</p>)} />,
    ).container;
    expect(view.querySelector(".quenro-chat-selection-head")!.textContent).toBe("Picked for this job2");
    expect(view.querySelector(".quenro-chat-selection-count")!.textContent).toBe("2");
    expect(screen.getAllByRole("tablist", { name: "Selected asset view" })).toHaveLength(2);
    expect(seen.map(([name, call, source]) => [name, call.id, call.name, call.title, call.status, call.effect, source])).toEqual([
      ["Agenda", "ast_1", "asset_selection", "Agenda", "completed", "read", "input"],
      ["Budget sheet", "asset-input-x9:Budget sheet", "asset_selection", "Budget sheet", "completed", "read", "input"],
    ]);
    fireEvent.click(screen.getAllByRole("tab", { name: "Data" })[0]!);
    const data = view.querySelector(".quenro-chat-preview-data")!;
    expect(data.querySelector(".quenro-chat-preview-data-head")!.textContent).toContain("Input data");
    expect(JSON.parse(data.querySelector("pre")!.textContent!)).toEqual({ type: "asset_selection", asset: normalizePreview(doc) });
  });

  it("shows chips without a renderer, a glyph where there is one and a monogram elsewhere", () => {
    const view = render(<AssetSelection part={{ assets: part.assets }} />).container;
    expect(view.querySelector(".quenro-chat-selection-head")!.textContent).toBe("Selected assets2");
    const chips = [...view.querySelectorAll(".quenro-chat-selection-chip")];
    expect(chips.map((c) => [c.querySelector(".quenro-chat-selection-name")!.textContent, c.querySelector(".quenro-chat-selection-type")!.textContent])).toEqual([
      ["Agenda", "quenro/note"],
      ["Budget sheet", "google/sheet"],
    ]);
    expect(chips.map((c) => (c.querySelector(".quenro-chat-selection-mark svg") ? "glyph" : c.querySelector(".quenro-chat-selection-mark")!.textContent))).toEqual(["glyph", "BS"]);
  });

  it("shows nothing when no entry is a preview", () => {
    expect(render(<AssetSelection part={{ assets: [{ data: {} }, "x"] }} />).container.innerHTML).toBe("");
  });
});
