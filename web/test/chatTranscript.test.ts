import { describe, expect, it } from "vitest";
import type { ChatMessage, ToolCall } from "../src/chat/types";
import { foldedRows, foldState, foldSummary } from "../src/chat/surface/activity";
import { creditsLink } from "../src/chat/surface/creditsLink";
import { textAfterSend } from "../src/chat/surface/composerDraft";
import { dayLabel } from "../src/chat/surface/dayLabel";
import { fileKind, fileName, webAddress } from "../src/chat/surface/fileKind";
import { buildTranscript, runningRowText } from "../src/chat/surface/transcript";
import { markdownBlocks } from "../src/chat/surface/markdownBlocks";

const call = (id: string, extra: Partial<ToolCall> = {}): ToolCall => ({ id, name: "lookup", input: { q: id }, status: "completed", ...extra });
const tools = (id: string, calls: ToolCall[], createdAt?: string): ChatMessage => ({
  id,
  role: "assistant",
  parts: calls.map((tool) => ({ type: "tool", tool })),
  ...(createdAt ? { createdAt } : {}),
});
const user = (id: string, createdAt?: string): ChatMessage => ({ id, role: "user", parts: [{ type: "text", text: id }], ...(createdAt ? { createdAt } : {}) });
const shape = (messages: ChatMessage[], streaming = false) =>
  buildTranscript(messages, streaming, new Date(2026, 11, 16, 12)).map((e) => (e.kind === "divider" ? `|${e.label}` : e.kind === "activity" ? `fold:${e.messages.map((m) => m.id).join("+")}` : e.key));

const at = (day: number, hour: number) => new Date(2026, 11, day, hour).toISOString();
const many = (prefix: string, n: number) => Array.from({ length: n }, (_, i) => call(`${prefix}${i}`));

describe("transcript entries", () => {
  it.each<[string, ChatMessage[], string[]]>([
    ["one divider for one day", [user("a", at(16, 9)), user("b", at(16, 23))], ["|Today", "a", "b"]],
    ["a new divider for the next day", [user("a", at(15, 9)), user("b", at(16, 1))], ["|Yesterday", "a", "|Today", "b"]],
    ["no divider and no change of day without a time", [user("a", at(16, 9)), user("b"), user("c", "not a date"), user("d", at(16, 10))], ["|Today", "a", "b", "c", "d"]],
    ["5 top-level calls stay plain rows", [tools("t", many("c", 5))], ["t"]],
    ["6 top-level calls fold", [tools("t", many("c", 6))], ["fold:t"]],
    ["children do not count towards folding", [tools("t", [...many("c", 5), call("k", { parentId: "c0" })])], ["t"]],
    ["two tool-only messages in a row always fold", [user("u"), tools("t1", many("a", 1)), tools("t2", many("b", 1)), user("v")], ["u", "fold:t1+t2", "v"]],
  ])("%s", (_, messages, expected) => {
    expect(shape(messages)).toEqual(expected);
  });

  it("marks only the last assistant message and a fold ending the list as streaming", () => {
    const entries = buildTranscript([tools("t1", many("a", 1)), tools("t2", many("b", 1))], true);
    expect(entries).toMatchObject([{ kind: "activity", streaming: true }]);
    const plain = buildTranscript([user("u"), { id: "r", role: "assistant", parts: [] }], true);
    expect(plain.map((e) => e.kind === "message" && e.streaming)).toEqual([false, true]);
  });

  it.each<[string, ChatMessage[], boolean, string | null]>([
    ["nothing while idle", [{ id: "r", role: "assistant", parts: [] }], false, null],
    ["thinking right after sending", [user("u"), { id: "r", role: "assistant", parts: [] }], true, "thinking…"],
    ["working once something arrived", [{ id: "r", role: "assistant", parts: [{ type: "text", text: "hm" }] }], true, "working…"],
    ["none while a call waits for review", [tools("t", [call("c", { status: "suspended" })])], true, null],
    ["none while a call runs", [tools("t", [call("c", { status: "running" })])], true, null],
  ])("running row: %s", (_, messages, streaming, text) => {
    expect(runningRowText(messages, streaming)).toBe(text);
  });
});

describe("day labels", () => {
  const now = new Date(2026, 11, 16, 8);
  it.each<[Date, string]>([
    [new Date(2026, 11, 16, 23, 59), "Today"],
    [new Date(2026, 11, 15, 0, 1), "Yesterday"],
    [new Date(2026, 2, 3, 12), new Date(2026, 2, 3).toLocaleDateString(undefined, { day: "numeric", month: "long" })],
    [new Date(2025, 2, 3, 12), new Date(2025, 2, 3).toLocaleDateString(undefined, { day: "numeric", month: "long", year: "numeric" })],
  ])("%s reads %s", (time, label) => {
    expect(dayLabel(time, now)).toBe(label);
  });
});

describe("activity fold", () => {
  it("keeps the failed call, the first and the latest until five, in list order", () => {
    const calls = many("c", 8);
    calls[6] = call("c6", { status: "failed" });
    const { shown, hidden } = foldedRows(calls);
    expect(shown.map((c) => c.id)).toEqual(["c0", "c4", "c5", "c6", "c7"]);
    expect(hidden).toBe(3);
  });

  it("prefers calls that changed something over the latest ones", () => {
    const calls = many("c", 7);
    calls[2] = call("c2", { name: "quenro_update_asset" });
    calls[3] = call("c3", { effect: "destroy" });
    expect(foldedRows(calls).shown.map((c) => c.id)).toEqual(["c0", "c2", "c3", "c5", "c6"]);
  });

  it.each<[string, ToolCall[], boolean, string]>([
    ["failed wins", [call("a", { status: "failed" }), call("b", { status: "suspended" })], false, "failed"],
    ["then review", [call("a", { status: "suspended" }), call("b", { status: "running" })], false, "suspended"],
    ["streaming runs", [call("a")], true, "running"],
    ["else completed", [call("a")], false, "completed"],
  ])("state: %s", (_, calls, streaming, state) => {
    expect(foldState(calls, streaming)).toBe(state);
  });

  it.each<[string, ToolCall[], string]>([
    ["counts and statuses", [call("a", { status: "running" }), call("b", { status: "failed" }), call("c", { effect: "read" })], "3 ops · 1 running · 1 failed · 1 read"],
    ["scene updates before writes, at most four pieces", [call("a", { name: "quenro_create_note", effect: "write" }), call("b", { status: "suspended", effect: "write" }), call("c", { effect: "read" })], "3 ops · 1 review · 1 scene update · 2 writes"],
    ["one op", [call("a", { effect: "read" })], "1 op · 1 read"],
  ])("summary: %s", (_, calls, summary) => {
    expect(foldSummary(calls)).toBe(summary);
  });
});

describe("files", () => {
  it.each<[string, string, string]>([
    ["https://x.test/a/PHOTO.JPG?sig=1", "image", "PHOTO.JPG"],
    ["https://x.test/clip.webm", "video", "clip.webm"],
    ["https://x.test/voice.opus", "audio", "voice.opus"],
    ["https://x.test/files/report%20final.pdf?v=2", "document", "report final.pdf"],
    ["https://x.test/files/x.bin?name=Q3.xlsx", "document", "Q3.xlsx"],
    ["https://x.test/files/bad%E0%A4%A.txt", "document", "bad%E0%A4%A.txt"],
    ["https://x.test/", "document", "file"],
  ])("%s is a %s named %s", (url, kind, name) => {
    expect(fileKind(url)).toBe(kind);
    expect(fileName(url)).toBe(name);
  });

  it.each<[unknown, string | null]>([
    ["https://x.test/a.png", "https://x.test/a.png"],
    ["http://x.test/a.png", "http://x.test/a.png"],
    ["javascript:alert(1)//a.png", null],
    ["data:image/png;base64,AAAA", null],
    ["/relative/a.png", null],
    [42, null],
  ])("only a web address is used: %s", (url, used) => {
    expect(webAddress(url)).toBe(used);
  });
});

describe("credits link", () => {
  it.each<[string, string, string]>([
    ["tok", "scn_1", "https://svc.test/account?token=tok&scene_id=scn_1"],
    ["", "scn 1", "https://svc.test/account?scene_id=scn+1"],
    ["", "", "https://svc.test/account"],
  ])("token %j, scene %j", (token, scene, link) => {
    expect(creditsLink("https://svc.test", token, scene)).toBe(link);
  });
});

describe("what the composer keeps after a send", () => {
  it.each<[string, string, string]>([
    ["hello", "hello", ""],
    ["hello", "hello and more", "and more"],
    ["hello", "hello\nsecond line", "second line"],
    ["hello", "rewritten", "rewritten"],
  ])("sent %j, box now %j", (sent, now, kept) => {
    expect(textAfterSend(sent, now)).toBe(kept);
  });
});

describe("blocks of a streaming reply", () => {
  it.each<[string, string[]]>([
    ["one\ntwo", ["one\ntwo"]],
    ["para one\n\n\npara two\n", ["para one", "para two"]],
    ["```ts\na\n\nb\n```\n\nafter", ["```ts\na\n\nb\n```", "after"]],
    ["````\n```\n\n````\nx", ["````\n```\n\n````\nx"]],
    ["~~~\nopen fence never closed\n\nstill code", ["~~~\nopen fence never closed\n\nstill code"]],
    ["", []],
  ])("%j", (text, blocks) => {
    expect(markdownBlocks(text)).toEqual(blocks);
  });
});
