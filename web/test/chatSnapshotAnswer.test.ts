// How a snapshot answer is read as it arrives: as JSON.parse would read it
// however it is cut, keeping no more than its budget of the newest messages,
// and no further than the answer's limit.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { snapshotFailureKind, SnapshotTooLargeError, UnreadableSnapshotError } from "../src/chat/errors";
import { readSnapshotAnswer, SNAPSHOT_ANSWER_LIMIT } from "../src/chat/snapshotAnswer";
import { SNAPSHOT_KEEP_CHARS, snapshotMessages } from "../src/chat/snapshotMessages";

const encoder = new TextEncoder();

function answerOf(chunks: (string | Uint8Array)[]): Response {
  const stream = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(typeof chunk === "string" ? encoder.encode(chunk) : chunk);
      controller.close();
    },
  });
  return new Response(stream);
}

const read = (chunks: (string | Uint8Array)[]) => readSnapshotAnswer(answerOf(chunks), new AbortController().signal);
const FIELDS = ["stateHash", "activeResponseId", "resumeResponseId", "eventSeq", "status"] as const;

// What the answer says when it is parsed whole.
function parsedWhole(text: string) {
  const whole = JSON.parse(text) as Record<string, unknown>;
  const fields: Record<string, unknown> = {};
  for (const key of FIELDS) if (key in whole) fields[key] = whole[key];
  return { fields, messages: Array.isArray(whole.messages) ? snapshotMessages(whole.messages) : null };
}

describe("a snapshot answer read as it arrives", () => {
  const text = fc.string({ unit: fc.constantFrom("a", " ", "ü", "😀", '"', "\\", "\n", "}", "]", "[", "{", ",", ":", "\u0001"), maxLength: 8 });
  const part = fc.oneof(
    text.map((t) => ({ type: "text", text: t })),
    text.map((t) => ({ type: "reasoning", text: t })),
    fc.record({ type: fc.constant("tool"), tool: fc.record({ id: text, name: text, status: fc.constantFrom("completed", "suspended"), input: fc.dictionary(text, fc.jsonValue({ maxDepth: 2 })) }) }),
    fc.record({ type: fc.constant("file"), url: fc.oneof(text, fc.integer()) }),
  );
  const entry = fc.oneof(
    fc.record({ id: text, role: fc.constantFrom("user", "assistant"), parts: fc.array(part, { maxLength: 4 }), createdAt: text }, { requiredKeys: ["id", "role"] }),
    fc.jsonValue({ maxDepth: 2 }),
  );
  const snapshot = fc.record(
    {
      stateHash: fc.oneof(text, fc.integer()),
      activeResponseId: text,
      status: fc.constantFrom("running", "completed"),
      eventSeq: fc.oneof(fc.integer(), fc.double({ noNaN: true, noDefaultInfinity: true }), fc.constant(null)),
      other: fc.jsonValue({ maxDepth: 3 }),
      messages: fc.oneof(fc.array(entry, { maxLength: 6 }), fc.jsonValue({ maxDepth: 1 })),
    },
    { requiredKeys: [] },
  );

  it("reads what JSON.parse reads, wherever the bytes are cut", async () => {
    await fc.assert(
      fc.asyncProperty(snapshot, fc.array(fc.nat(), { maxLength: 8 }), fc.boolean(), async (value, cuts, spaced) => {
        const whole = JSON.stringify(value, null, spaced ? 1 : undefined);
        const bytes = encoder.encode(whole);
        const at = [...new Set(cuts.map((cut) => cut % (bytes.length + 1)))].sort((a, b) => a - b);
        const chunks = [0, ...at].map((from, i) => bytes.slice(from, [...at, bytes.length][i]));
        expect(await read(chunks)).toEqual(parsedWhole(whole));
      }),
      { numRuns: 400 },
    );
  });

  it("takes the last of two lists of messages, as JSON.parse does", async () => {
    const answer = '{"messages":[{"id":"a","role":"user","parts":[]}],"messages":[{"id":"b","role":"user","parts":[]}]}';
    expect((await read([answer])).messages).toEqual([{ id: "b", role: "user", parts: [] }]);
    expect((await read(['{"messages":[{"id":"a","role":"user","parts":[]}],"messages":5}'])).messages).toBeNull();
  });

  it.each([
    ["is not JSON", ["<html>Bad gateway</html>"]],
    ["is empty", [""]],
    ["is not an object", ['[{"id":"a"}]']],
    ["ends early", ['{"messages":[{"id":"a","role":"user","parts":[]}']],
    ["has a message that is not JSON", ['{"messages":[{"id":"a",role:"user"}]}']],
    ["has more after the object", ['{"status":"completed"} {}']],
    ["leaves a comma before the end", ['{"messages":[{"id":"a","role":"user","parts":[]},]}']],
    ["has a field that is not JSON", ['{"status":"completed","eventSeq":12x}']],
  ])("is unreadable when it %s", async (_, chunks) => {
    await expect(read(chunks)).rejects.toBeInstanceOf(UnreadableSnapshotError);
  });

  it("fails as the network failed when the body breaks off, not as unreadable", async () => {
    const broken = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(encoder.encode('{"messages":[{"id"'));
        controller.error(new TypeError("network error"));
      },
    });
    await expect(readSnapshotAnswer(new Response(broken), new AbortController().signal)).rejects.toBeInstanceOf(TypeError);
  });
});

describe("a snapshot answer larger than its budget", () => {
  const MiB = 1024 * 1024;
  const long = (id: string, chars: number) => ({ id, role: "assistant", parts: [{ type: "text", text: `${id} `.padEnd(chars, "x") }] });
  const answer = (messages: unknown[]) => JSON.stringify({ status: "completed", messages });

  it("keeps the newest messages its budget holds and counts the earlier ones", async () => {
    const messages = Array.from({ length: 40 }, (_, i) => long(`m${i}`, MiB));
    const kept = Math.floor(SNAPSHOT_KEEP_CHARS / JSON.stringify(messages[0]).length);
    const { messages: read_ } = await read([answer(messages)]);
    expect(read_!.map((m) => m.id)).toEqual(messages.slice(40 - kept).map((m) => m.id));
    expect(read_![0]!.leftOut).toEqual({ parts: 0, messages: 40 - kept });
  });

  it("leaves out a message longer than the whole budget, and those before it", async () => {
    const { messages } = await read([answer([long("a", 10), long("huge", SNAPSHOT_KEEP_CHARS + 1), long("b", 10)])]);
    expect(messages).toEqual([{ ...snapshotMessages([long("b", 10)])[0], leftOut: { parts: 0, messages: 2 } }]);
  });

  it("stops reading past the answer's limit and says the job is too large", async () => {
    const blanks = new Uint8Array(16 * MiB).fill(0x20);
    let sent = 0;
    let cancelled = false;
    const endless = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(encoder.encode('{"status":"completed",'));
      },
      pull(controller) {
        sent += blanks.byteLength;
        controller.enqueue(blanks);
      },
      cancel() {
        cancelled = true;
      },
    });
    const failure = await readSnapshotAnswer(new Response(endless), new AbortController().signal).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(SnapshotTooLargeError);
    expect((failure as Error).message).toBe("This job is too large to load here.");
    expect(snapshotFailureKind(failure)).toBe("final");
    expect(cancelled).toBe(true);
    expect(sent).toBeLessThanOrEqual(SNAPSHOT_ANSWER_LIMIT + 2 * blanks.byteLength);
  }, 60_000);
});
