import { render, screen, fireEvent } from "@testing-library/react";
import { describe, expect, it } from "vitest";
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
