import { describe, expect, it } from "vitest";
import { MessageList, mergeToolCall } from "../src/chat/messageList";
import type { ChatEvent, ChatMessage, ToolCall, ToolPatch } from "../src/chat/types";

const call = (over: Partial<ToolCall> = {}): ToolCall => ({ id: "c1", name: "host_exec", input: { command: "ls" }, status: "running", ...over });

describe("merging a tool event into the call", () => {
  it.each<[string, ToolCall | undefined, ToolPatch, ToolCall]>([
    ["a first event takes the defaults", undefined, { id: "c1", status: "completed", output: 1 }, { id: "c1", name: "", input: {}, status: "completed", output: 1 }],
    ["a completed event without a name keeps the known name", call(), { id: "c1", status: "completed", output: "ok" }, { ...call(), status: "completed", output: "ok" }],
    ["a field the event always sets is removed when the event lacks it", call({ output: "old" }), { id: "c1", status: "completed", output: undefined }, { ...call(), status: "completed" }],
    ["decorations stay when the event has none", call({ icon: "terminal", durationMs: 5 }), { id: "c1", status: "failed", error: "E" }, { ...call({ icon: "terminal", durationMs: 5 }), status: "failed", error: "E" }],
    ["decorations the event carries replace", call({ title: "old" }), { id: "c1", status: "running", title: "new" }, call({ title: "new" })],
    ["a suspension without a target asset drops the old one", call({ targetAssetId: "host_1" }), { id: "c1", status: "suspended", target: "client", targetAssetId: undefined }, { ...call(), status: "suspended", target: "client" }],
  ])("%s", (_, old, patch, merged) => {
    // Strict, so a key left holding undefined is told from a removed one.
    expect(mergeToolCall(old, patch)).toStrictEqual(merged);
  });
});

const user: ChatMessage = { id: "u1", role: "user", parts: [{ type: "text", text: "hi" }] };
const asked: ChatMessage = { id: "a1", role: "assistant", parts: [{ type: "tool", tool: call() }] };
const empty: ChatMessage = { id: "a2", role: "assistant", parts: [] };
const text = (delta: string): ChatEvent => ({ type: "text", delta });
const tool = (patch: ToolPatch): ChatEvent => ({ type: "tool", tool: patch });

describe("applying events to the message list", () => {
  it.each<[string, ChatMessage[], ChatEvent[], string, ChatMessage[]]>([
    ["deltas extend the last text part", [user, empty], [text("a"), text("b")], "a2", [user, { ...empty, parts: [{ type: "text", text: "ab" }] }]],
    ["reasoning after text opens a new part", [user, empty], [text("a"), { type: "reasoning", delta: "r" }, text("b")], "a2",
      [user, { ...empty, parts: [{ type: "text", text: "a" }, { type: "reasoning", text: "r" }, { type: "text", text: "b" }] }]],
    ["an unknown target goes to the last assistant message", [user, empty, user], [text("x")], "zz", [user, { ...empty, parts: [{ type: "text", text: "x" }] }, user]],
    ["without an assistant message a new one is appended", [user], [text("x")], "zz", [user, { id: "zz", role: "assistant", parts: [{ type: "text", text: "x" }] }]],
    ["a tool event for a call an earlier message holds updates that message", [asked, user, empty], [tool({ id: "c1", status: "completed", output: 1 })], "a2",
      [{ ...asked, parts: [{ type: "tool", tool: { ...call(), status: "completed", output: 1 } }] }, user, empty]],
    ["a new call is appended to the target", [user, empty], [tool({ id: "c9", status: "running", name: "n", input: {} })], "a2",
      [user, { ...empty, parts: [{ type: "tool", tool: { id: "c9", status: "running", name: "n", input: {} } }] }]],
    ["a call started and finished in one batch stays one part", [user, empty],
      [tool({ id: "c9", status: "running", name: "n", input: {} }), text("a"), tool({ id: "c9", status: "completed", output: 2 })], "a2",
      [user, { ...empty, parts: [{ type: "tool", tool: { id: "c9", status: "completed", name: "n", input: {}, output: 2 } }, { type: "text", text: "a" }] }]],
    ["parts the message had, changed again and again in one batch, keep the latest change", [{ ...asked, parts: [...asked.parts, { type: "text", text: "a" }] }],
      [text("b"), tool({ id: "c1", status: "completed", output: 1 }), text("c"), tool({ id: "c1", status: "completed", title: "t" }), text("d")], "a1",
      [{ ...asked, parts: [{ type: "tool", tool: { ...call(), status: "completed", output: 1, title: "t" } }, { type: "text", text: "abcd" }] }]],
    ["text after a call that just finished opens a new part", [asked], [tool({ id: "c1", status: "completed", output: 1 }), text("x")], "a1",
      [{ ...asked, parts: [{ type: "tool", tool: { ...call(), status: "completed", output: 1 } }, { type: "text", text: "x" }] }]],
  ])("%s", (_, before, events, target, after) => {
    const list = new MessageList(before);
    expect(list.apply(events, target)).toEqual(after);
  });

  it("builds new records only for the messages it changes and never touches the old list", () => {
    const before = [user, asked, empty];
    const frozen = JSON.stringify(before);
    const list = new MessageList(before);
    const after = list.apply([text("x"), tool({ id: "c9", status: "running", name: "n", input: {} })], "a2");
    expect(after).not.toBe(before);
    expect(after[0]).toBe(user);
    expect(after[1]).toBe(asked);
    expect(JSON.stringify(before)).toBe(frozen);
    expect(list.apply([{ type: "response_id", id: "r" }], "a2")).toBe(after);
  });

  it("finds calls again after the list is replaced", () => {
    const list = new MessageList([user, empty]);
    list.apply([tool({ id: "c1", status: "running", name: "a", input: {} })], "a2");
    list.replace([asked]);
    list.apply([tool({ id: "c1", status: "failed", error: "E" })], "a1");
    expect(list.findCall("c1")).toEqual({ ...call(), status: "failed", error: "E" });
  });
});
