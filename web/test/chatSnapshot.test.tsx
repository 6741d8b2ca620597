// How a job snapshot's messages are read and drawn: as strictly as the
// stream's events, with the same reading of a call's address, and with a
// part that still cannot be drawn failing alone.
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { toolPatch } from "../src/chat/chatEventBlock";
import { mergeToolCall } from "../src/chat/messageList";
import { SNAPSHOT_READ_LIMIT, snapshotCall, snapshotMessages } from "../src/chat/snapshotMessages";
import { ChatMessageList } from "../src/chat/surface/ChatMessageList";
import type { ChatMessage, ToolCall } from "../src/chat/types";
import { qualifiesForAutoRun } from "../src/host/autoRun";
import { HOST_TOOL_NAMES } from "../src/host/hostTools";

const noop = () => {};
const THIS_COMPUTER = "host_me";

describe("a suspended call's address, as a stream and a snapshot name it", () => {
  const readers = [
    ["streamed", (fields: Record<string, unknown>) => mergeToolCall(undefined, toolPatch("suspended", { id: "c", name: "host_list_dir", target: "client", ...fields })!)],
    ["in a snapshot", (fields: Record<string, unknown>) => snapshotCall({ id: "c", name: "host_list_dir", status: "suspended", target: "client", input: {}, ...fields })!],
  ] as const;
  const cases: [string, Record<string, unknown>, string | undefined, boolean][] = [
    ["this computer", { targetAssetId: THIS_COMPUTER }, THIS_COMPUTER, true],
    ["this computer in snake case", { target_asset_id: THIS_COMPUTER }, THIS_COMPUTER, true],
    ["another computer in snake case", { target_asset_id: "host_other" }, "host_other", false],
    ["no computer", {}, undefined, true],
    ["null", { targetAssetId: null }, undefined, true],
    ["null, then the snake case", { targetAssetId: null, target_asset_id: "host_other" }, "host_other", false],
    ["a list", { targetAssetId: [THIS_COMPUTER] }, "", false],
    ["a number", { targetAssetId: 7 }, "", false],
    ["an object", { targetAssetId: { id: THIS_COMPUTER } }, "", false],
    ["true", { targetAssetId: true }, "", false],
    ["false", { targetAssetId: false }, "", false],
    ["a number in snake case", { target_asset_id: 7 }, "", false],
    ["a number, then this computer in snake case", { targetAssetId: 7, target_asset_id: THIS_COMPUTER }, "", false],
    // Two spellings that disagree make the call no one computer's.
    ["this computer, then a number in snake case", { targetAssetId: THIS_COMPUTER, target_asset_id: 7 }, "", false],
    ["this computer, then another in snake case", { targetAssetId: THIS_COMPUTER, target_asset_id: "host_other" }, "", false],
    ["another computer, then this one in snake case", { targetAssetId: "host_other", target_asset_id: THIS_COMPUTER }, "", false],
    ["this computer in both spellings", { targetAssetId: THIS_COMPUTER, target_asset_id: THIS_COMPUTER }, THIS_COMPUTER, true],
    ["this computer, then null in snake case", { targetAssetId: THIS_COMPUTER, target_asset_id: null }, THIS_COMPUTER, true],
  ];
  describe.each(readers)("%s", (_, read) => {
    it.each(cases)("addressed to %s", (_, fields, address, runsHere) => {
      const call = read(fields);
      expect(call.targetAssetId).toBe(address);
      expect(qualifiesForAutoRun(call, THIS_COMPUTER, HOST_TOOL_NAMES)).toBe(runsHere);
    });
  });

  it("is never this computer's when it is not a text, whoever built the call", () => {
    const call = { id: "c", name: "host_list_dir", input: {}, status: "suspended", target: "client", targetAssetId: [THIS_COMPUTER] } as unknown as ToolCall;
    expect(qualifiesForAutoRun(call, THIS_COMPUTER, HOST_TOOL_NAMES)).toBe(false);
  });
});

const message = (parts: unknown[], extra: Record<string, unknown> = {}) => ({ id: "m1", role: "assistant", parts, ...extra });
const tool = (fields: Record<string, unknown>) => ({ type: "tool", tool: { id: "c1", name: "lookup_page", status: "completed", input: {}, ...fields } });

describe("a snapshot's messages", () => {
  it.each<[string, unknown, ChatMessage[]]>([
    ["a name that is an object reads as none", message([tool({ name: {} })]), [{ id: "m1", role: "assistant", parts: [{ type: "tool", tool: { id: "c1", name: "", status: "completed", input: {} } }] }]],
    ["a name that is null reads as none", message([tool({ name: null })]), [{ id: "m1", role: "assistant", parts: [{ type: "tool", tool: { id: "c1", name: "", status: "completed", input: {} } }] }]],
    ["a name that is a number reads as none", message([tool({ name: 7 })]), [{ id: "m1", role: "assistant", parts: [{ type: "tool", tool: { id: "c1", name: "", status: "completed", input: {} } }] }]],
    ["a status that is an object reads as none", message([tool({ status: {} })]), [{ id: "m1", role: "assistant", parts: [{ type: "tool", tool: { id: "c1", name: "lookup_page", status: "", input: {} } }] }]],
    [
      "decorations that are not texts or numbers are left out",
      message([tool({ icon: {}, title: 7, effect: ["read"], parentId: 3, durationMs: "5", preview: [], target: 1 })]),
      [{ id: "m1", role: "assistant", parts: [{ type: "tool", tool: { id: "c1", name: "lookup_page", status: "completed", input: {} } }] }],
    ],
    [
      "a program without input gets an empty one",
      message([tool({ name: "run_program", input: undefined })]),
      [{ id: "m1", role: "assistant", parts: [{ type: "tool", tool: { id: "c1", name: "run_program", status: "completed", input: {} } }] }],
    ],
    ["an input that is a list reads as an empty one", message([tool({ input: [1] })]), [{ id: "m1", role: "assistant", parts: [{ type: "tool", tool: { id: "c1", name: "lookup_page", status: "completed", input: {} } }] }]],
    [
      "a readable call keeps every field, without this client's own delivery error",
      message([tool({ icon: "doc", title: "Find", effect: "read", parentId: "p", durationMs: 5, target: "client", output: [1], error: "E", preview: { a: 1 }, deliveryError: "old" })]),
      [{ id: "m1", role: "assistant", parts: [{ type: "tool", tool: { id: "c1", name: "lookup_page", status: "completed", input: {}, icon: "doc", title: "Find", effect: "read", parentId: "p", durationMs: 5, target: "client", output: [1], error: "E", preview: { a: 1 } } }] }],
    ],
    ["a call without an id is left out", message([tool({ id: 5 }), { type: "tool", tool: null }]), [{ id: "m1", role: "assistant", parts: [] }]],
    ["a text that is not a text is left out", message([{ type: "text", text: { a: 1 } }, { type: "reasoning", text: 5 }, { type: "text", text: "ok" }]), [{ id: "m1", role: "assistant", parts: [{ type: "text", text: "ok" }] }]],
    ["parts that are not objects with a type are left out", message([null, 5, "x", { type: 3 }]), [{ id: "m1", role: "assistant", parts: [] }]],
    ["parts that are not a list read as none", message({ type: "text" } as unknown as unknown[]), [{ id: "m1", role: "assistant", parts: [] }]],
    ["a time that is not a text is left out", message([], { createdAt: 5 }), [{ id: "m1", role: "assistant", parts: [] }]],
    ["a time that is a text is kept", message([], { createdAt: "2026-01-02T03:04:05Z" }), [{ id: "m1", role: "assistant", parts: [], createdAt: "2026-01-02T03:04:05Z" }]],
    ["entries that are not messages are left out", [null, { id: 1, role: "user" }, { id: "m", role: "system" }], []],
    ["files and selections pass to their views", message([{ type: "file", url: 5 }, { type: "asset_selection", assets: "x" }]), [{ id: "m1", role: "assistant", parts: [{ type: "file", url: 5 }, { type: "asset_selection", assets: "x" }] }]],
  ])("%s", (_, raw, read) => {
    expect(snapshotMessages(Array.isArray(raw) ? raw : [raw])).toStrictEqual(read);
  });

  it("draws every damaged call as a row, the rest of the conversation beside it", () => {
    const damaged = [
      tool({ id: "a", name: {} }),
      tool({ id: "b", name: null, status: "suspended", target: "client" }),
      tool({ id: "c", name: 7 }),
      tool({ id: "d", status: { state: "done" } }),
      tool({ id: "e", icon: { name: "doc" } }),
      tool({ id: "f", title: 42 }),
      tool({ id: "g", name: "run_program", input: undefined, status: "running" }),
      tool({ id: "h", name: "ask_user", input: undefined, status: "suspended" }),
    ];
    // Each in a message of its own, after a text, so none is folded away.
    const raw = damaged.map((part, i) => message([{ type: "text", text: `Step ${i}` }, part], { id: `m${i}` }));
    const { container } = render(<ChatMessageList messages={snapshotMessages(raw)} isStreaming={false} approve={noop} reject={noop} />);
    expect(container.querySelectorAll(".quenro-chat-op")).toHaveLength(7);
    expect(container.querySelector(".quenro-chat-part-failed")).toBeNull();
    expect(screen.getByText("Step 7")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Run" })).toBeTruthy();
  });
});

describe("a snapshot too long to keep whole", () => {
  const file = (i: number) => ({ type: "file", url: `https://x.test/f/${i}.png` });
  const files = (count: number) => Array.from({ length: count }, (_, i) => file(i));
  const said = (messages: ChatMessage[]) => messages.map((m) => m.leftOut ?? null);
  const steps = (count: number) => Array.from({ length: count }, (_, i) => message([{ type: "text", text: `Step ${i}.` }], { id: `s${i}` }));
  const waiting = (id: string) => tool({ id, name: "host_exec", status: "suspended", target: "client", input: { command: "ls" } });
  const newestReply = message([waiting("run-ls")], { id: "newest" });
  const ids = (messages: ChatMessage[]) => messages.map((m) => m.id);

  // Each message kept costs one of the limit, each of its parts one more;
  // what is kept is the newest, and what goes is counted.
  it.each<[string, unknown[], { first: string; last: string; count: number; leftOut: (ChatMessage["leftOut"] | null)[] }]>([
    [
      "a long job keeps its newest messages and counts the earlier ones",
      [...steps(9_990), newestReply],
      { first: "s4991", last: "newest", count: 5_000, leftOut: [{ parts: 0, messages: 4_991 }, ...Array(4_999).fill(null)] },
    ],
    [
      "only messages are counted, not the entries that are none",
      [null, 5, { id: "x", role: "system" }, "text", ...steps(5_001)],
      { first: "s1", last: "s5000", count: 5_000, leftOut: [{ parts: 0, messages: 1 }, ...Array(4_999).fill(null)] },
    ],
    ["a job just within the limit is kept whole", steps(5_000), { first: "s0", last: "s4999", count: 5_000, leftOut: Array(5_000).fill(null) }],
    [
      "a message of more parts than the limit keeps its newest parts and counts the rest",
      [...steps(3), message(files(50_000), { id: "export" })],
      { first: "export", last: "export", count: 1, leftOut: [{ parts: 50_001 - SNAPSHOT_READ_LIMIT, messages: 3 }] },
    ],
  ])("%s", (_, raw, { first, last, count, leftOut }) => {
    const read = snapshotMessages(raw);
    expect([read[0]!.id, read[read.length - 1]!.id, read.length]).toEqual([first, last, count]);
    expect(said(read)).toEqual(leftOut);
  });

  it("keeps a waiting call of a message it does not keep, and one among the parts it cuts", () => {
    const early = message([{ type: "text", text: "Shall I list the folder?" }, waiting("early-call")], { id: "early" });
    const read = snapshotMessages([early, ...steps(5_000)]);
    expect(read[0]).toStrictEqual({ id: "early", role: "assistant", parts: [snapshotMessages([message([waiting("early-call")])])[0]!.parts[0]] });
    expect(ids(read.slice(1, 3))).toEqual(["s0", "s1"]);
    const [cut] = snapshotMessages([message([waiting("first-call"), ...files(SNAPSHOT_READ_LIMIT)])]);
    expect(cut!.parts[0]).toMatchObject({ type: "tool", tool: { id: "first-call", status: "suspended" } });
    expect([cut!.parts.length, cut!.leftOut]).toEqual([SNAPSHOT_READ_LIMIT, { parts: 1, messages: 0 }]);
  });

  it("never takes what is left out from the service", () => {
    expect(snapshotMessages([message([], { leftOut: { parts: 5, messages: 5 } })])).toStrictEqual([{ id: "m1", role: "assistant", parts: [] }]);
  });

  it("says above the transcript what it left, and offers the newest reply's waiting call", () => {
    render(<ChatMessageList messages={snapshotMessages([...steps(9_990), newestReply])} isStreaming={false} approve={noop} reject={noop} />);
    const notes = screen.getAllByRole("note");
    expect(notes.map((note) => note.textContent)).toEqual(["4,991 earlier messages of this job were not loaded."]);
    const log = screen.getByRole("log");
    expect(log.firstElementChild).toBe(notes[0]);
    expect(screen.getByRole("button", { name: "Run" })).toBeTruthy();
  });

  it.each([
    [1, "1 earlier message of this job was not loaded."],
    [2, "2 earlier messages of this job were not loaded."],
  ])("words %i earlier message apart", (count, text) => {
    render(<ChatMessageList messages={snapshotMessages([...steps(4_999 + count), newestReply])} isStreaming={false} approve={noop} reject={noop} />);
    expect(screen.getByRole("note").textContent).toBe(text);
  });

  it("says above a run of calls cut short what it left", () => {
    const calls = Array.from({ length: SNAPSHOT_READ_LIMIT + 5 }, (_, i) => tool({ id: `c${i}` }));
    const { container } = render(<ChatMessageList messages={snapshotMessages([message(calls)])} isStreaming={false} approve={noop} reject={noop} />);
    expect(screen.getByRole("note").textContent).toBe("6 earlier parts of this message were not loaded.");
    expect(container.querySelector(".quenro-chat-activity")).not.toBeNull();
  });

  it("says above a message cut short what it left, and folds the files it kept", () => {
    const { container } = render(<ChatMessageList messages={snapshotMessages([message([{ type: "text", text: "Every frame:" }, ...files(50_000)])])} isStreaming={false} approve={noop} reject={noop} />);
    expect(screen.getByRole("note").textContent).toBe(`${(50_002 - SNAPSHOT_READ_LIMIT).toLocaleString("en-US")} earlier parts of this message were not loaded.`);
    expect(container.querySelectorAll(".quenro-chat-file")).toHaveLength(6);
    expect(screen.getByRole("button", { name: `▸ ${(SNAPSHOT_READ_LIMIT - 7).toLocaleString("en-US")} more files` })).toBeTruthy();
  });
});

describe("a part that cannot be drawn", () => {
  const preview = { type: "doc", data: { content: "x" }, assetRef: { type: "quenro/doc", name: "Funnel report" } };
  const messages = (record: ToolCall): ChatMessage[] => [
    { id: "u", role: "user", parts: [{ type: "text", text: "Find the report" }] },
    { id: "a", role: "assistant", parts: [{ type: "text", text: "Here it is." }, { type: "tool", tool: record }, { type: "tool", tool: { id: "k", name: "lookup_page", input: {}, status: "completed" } }] },
  ];
  const found: ToolCall = { id: "c", name: "docs_find", input: { q: "funnel" }, status: "completed", preview };

  it("fails alone, and is drawn again from its next record", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const renderer = vi.fn((p: { assetRef: { name: string } }) => {
      if (p.assetRef.name === "Funnel report") throw new Error("cannot draw this asset");
      return <span>{p.assetRef.name} drawn</span>;
    });
    const view = render(<ChatMessageList messages={messages(found)} isStreaming={false} approve={noop} reject={noop} render={renderer} />);
    fireEvent.click(screen.getByRole("button", { name: /Docs Find/ }));
    expect(screen.getByRole("note").textContent).toBe("This part could not be shown.");
    expect(screen.getByText("Here it is.")).toBeTruthy();
    expect(screen.getByText("Find the report")).toBeTruthy();
    expect(view.container.querySelectorAll(".quenro-chat-op")).toHaveLength(1);
    const fixed = { ...found, preview: { ...preview, assetRef: { ...preview.assetRef, name: "Q3 report" } } };
    view.rerender(<ChatMessageList messages={messages(fixed)} isStreaming={false} approve={noop} reject={noop} render={renderer} />);
    expect(screen.queryByRole("note")).toBeNull();
    expect(view.container.querySelectorAll(".quenro-chat-op")).toHaveLength(2);
  });
});
