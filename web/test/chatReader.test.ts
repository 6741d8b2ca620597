import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { eventFromBlock } from "../src/chat/chatEventBlock";
import { EventScanner, guardIdleStream, readChatEvents } from "../src/chat/readChatEvents";
import type { ChatEvent } from "../src/chat/types";

const block = (name: string | null, ...data: string[]) =>
  [name === null ? [] : [`event: ${name}`], data.map((d) => `data: ${d}`)].flat().join("\n");

describe("one block of the event stream", () => {
  it.each([
    ["created gives the response id", block("response.created", '{"response":{"id":"resp_1"}}'), { type: "response_id", id: "resp_1" }, false],
    ["created without an id", block("response.created", '{"response":{"id":""}}'), null, false],
    ["a text delta", block("response.output_text.delta", '{"delta":"Hi"}'), { type: "text", delta: "Hi" }, false],
    ["an empty delta changes nothing", block("response.output_text.delta", '{"delta":""}'), null, false],
    ["completed is terminal", block("response.completed", "{}"), null, true],
    ["completed without data is skipped", "event: response.completed", null, false],
    ["failed with the error's message and type", block("response.failed", '{"error":{"message":"M","type":"billing"}}'), { type: "error", message: "M", errorType: "billing" }, true],
    ["failed reads the response's error next", block("response.failed", '{"error":{"message":""},"response":{"error":{"message":"R","type":"t"}}}'), { type: "error", message: "R", errorType: "t" }, true],
    ["failed that is not JSON", block("response.failed", "oops"), { type: "error", message: "Request failed" }, true],
    ["other response names are ignored", block("response.in_progress", "{}"), null, false],
    ["reasoning", block("quenro.reasoning", '{"delta":"hmm"}'), { type: "reasoning", delta: "hmm" }, false],
    ["done is terminal", block("quenro.done", "{}"), null, true],
    ["done that is not JSON is ignored altogether", block("quenro.done", "{"), null, false],
    ["other quenro names are ignored", block("quenro.progress", "{}"), null, false],
    ["an unnamed [DONE] is terminal", block(null, "[DONE]"), null, true],
    ["an unnamed choices delta is text", block(null, '{"choices":[{"delta":{"content":"x"}}]}'), { type: "text", delta: "x" }, false],
    ["two data lines are joined with a line feed", block("quenro.reasoning", '{"delta":', '"two"}'), { type: "reasoning", delta: "two" }, false],
    ["a data: line without the space is ignored", 'event: quenro.reasoning\ndata:{"delta":"no"}', null, false],
    ["a later event line wins", 'event: quenro.reasoning\nevent: response.output_text.delta\ndata: {"delta":"d"}', { type: "text", delta: "d" }, false],
    ["a carriage return is an ordinary character", 'event: response.completed\r\ndata: {}', null, false],
  ] as const)("%s", (_, text, event, terminal) => {
    expect(eventFromBlock(text)).toEqual({ event, terminal });
  });

  it.each([
    ["started", "quenro.tool_started", { id: "c", name: "host_exec", input: { command: "ls" } }, { id: "c", status: "running", name: "host_exec", input: { command: "ls" } }],
    ["started without input", "quenro.tool_started", { id: "c", name: "n" }, { id: "c", status: "running", name: "n", input: {} }],
    ["completed takes its output and leaves the name alone when it has none", "quenro.tool_completed", { id: "c", output: 7 }, { id: "c", status: "completed", output: 7 }],
    ["failed takes its error", "quenro.tool_failed", { id: "c", name: "n", error: "E" }, { id: "c", status: "failed", name: "n", error: "E" }],
    ["suspended defaults its target to approval", "quenro.tool_suspended", { id: "c", name: "n" }, { id: "c", status: "suspended", name: "n", input: {}, target: "approval", targetAssetId: undefined }],
    ["suspended reads target_asset_id", "quenro.tool_suspended", { id: "c", name: "n", target: "client", target_asset_id: "host_1" }, { id: "c", status: "suspended", name: "n", input: {}, target: "client", targetAssetId: "host_1" }],
    ["decorations only when of their kind", "quenro.tool_started", { id: "c", name: "n", icon: 3, title: "T", effect: "read", parent_id: "p", duration_ms: "9" }, { id: "c", status: "running", name: "n", input: {}, title: "T", effect: "read", parentId: "p" }],
    ["the preview inside the output's metadata", "quenro.tool_completed", { id: "c", output: { metadata: { preview: { type: "doc" } } } }, { id: "c", status: "completed", output: { metadata: { preview: { type: "doc" } } }, preview: { type: "doc" } }],
  ])("a tool event: %s", (_, name, data, tool) => {
    expect(eventFromBlock(block(name, JSON.stringify(data)))).toEqual({ event: { type: "tool", tool }, terminal: false });
  });

  it("leaves out a tool event without an id", () => {
    expect(eventFromBlock(block("quenro.tool_started", '{"name":"n"}'))).toEqual({ event: null, terminal: false });
  });
});

function streamOf(chunks: (string | Uint8Array)[]): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder();
  return new ReadableStream({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(typeof chunk === "string" ? encoder.encode(chunk) : chunk);
      controller.close();
    },
  });
}

async function readAll(stream: ReadableStream<Uint8Array>) {
  const events: ChatEvent[] = [];
  const terminal = await readChatEvents(stream, (batch) => events.push(...batch));
  return { events, terminal };
}

describe("reading a stream", () => {
  const hello = 'event: response.output_text.delta\ndata: {"delta":"héllo ✓"}\n\n';
  const bytes = new TextEncoder().encode(hello);

  it.each([
    ["one chunk", [hello]],
    ["a block cut in the middle", [hello.slice(0, 20), hello.slice(20)]],
    ["the blank line itself cut in two", [hello.slice(0, -1), "\n"]],
    ["a multi-byte character cut between chunks", [bytes.slice(0, 40), bytes.slice(40, 41), bytes.slice(41)]],
    ["one byte at a time", [...bytes].map((b) => new Uint8Array([b]))],
  ])("%s", async (_, chunks) => {
    expect(await readAll(streamOf(chunks))).toEqual({ events: [{ type: "text", delta: "héllo ✓" }], terminal: false });
  });

  it("tells a terminal event anywhere in the stream, and drops an unfinished block", async () => {
    const stream = streamOf(["event: response.completed\ndata: {}\n\n", ': comment\n\nevent: quenro.reasoning\ndata: {"delta":"late"}\n\n', 'data: {"choices":[{"delta":{"content":"cut"}}]}']);
    expect(await readAll(stream)).toEqual({ events: [{ type: "reasoning", delta: "late" }], terminal: true });
  });

  it("hands the events of one chunk on together, consecutive deltas as one", async () => {
    const escaped = 'event: response.output_text.delta\ndata: {"delta":"say \\"hi\\"\\n"}\n\n';
    const thought = 'event: quenro.reasoning\ndata: {"delta":"t"}\n\n';
    const batches: ChatEvent[][] = [];
    await readChatEvents(streamOf([hello + hello + escaped + thought + hello.slice(0, 10), hello.slice(10)]), (b) => batches.push(b));
    expect(batches).toEqual([
      [{ type: "text", delta: 'héllo ✓héllo ✓say "hi"\n' }, { type: "reasoning", delta: "t" }],
      [{ type: "text", delta: "héllo ✓" }],
    ]);
  });
});

describe("a block longer than the bound", () => {
  const thought = (t: string) => `event: quenro.reasoning\ndata: {"delta":"${t}"}\n\n`;
  // 64 characters of a block that a bound of 40 drops.
  const long = `event: response.output_text.delta\ndata: {"delta":"${"x".repeat(13)}"}\n\n`;

  it.each([
    ["after its end in the same chunk", [thought("a") + long.slice(0, 30), long.slice(30, 50), long.slice(50) + thought("b")]],
    ["with its blank line cut in two", [thought("a"), long.slice(0, -1), "\n" + thought("b")]],
    ["with its blank line alone", [thought("a"), long.slice(0, -2), "\n\n", thought("b")]],
    ["with a lone line feed before the next chunk", [thought("a"), long.slice(0, 45), "\n" + long.slice(45), thought("b")]],
  ])("is dropped whole and reading goes on %s", (_, chunks) => {
    const scanner = new EventScanner(40);
    const events: ChatEvent[] = [];
    for (const chunk of chunks) scanner.push(chunk, events);
    expect(events).toEqual([
      { type: "reasoning", delta: "a" },
      { type: "reasoning", delta: "b" },
    ]);
  });

  it("is read when it fits", () => {
    const events: ChatEvent[] = [];
    const scanner = new EventScanner(long.length);
    for (const chunk of [long.slice(0, 30), long.slice(30)]) scanner.push(chunk, events);
    expect(events).toEqual([{ type: "text", delta: "x".repeat(13) }]);
  });
});

// Consecutive deltas of a kind mean the same as their joined text, however
// the reader groups them.
function joinDeltas(events: ChatEvent[]): ChatEvent[] {
  const joined: ChatEvent[] = [];
  for (const event of events) {
    const last = joined[joined.length - 1];
    if ((event.type === "text" || event.type === "reasoning") && last?.type === event.type) {
      joined[joined.length - 1] = { type: event.type, delta: last.delta + event.delta };
    } else joined.push(event);
  }
  return joined;
}

// Every block read on its own, as the stream's framing defines it.
function blockByBlock(text: string): { events: ChatEvent[]; terminal: boolean } {
  const events: ChatEvent[] = [];
  let terminal = false;
  let start = 0;
  for (let end = text.indexOf("\n\n"); end >= 0; end = text.indexOf("\n\n", start)) {
    const result = eventFromBlock(text.slice(start, end));
    if (result.event) events.push(result.event);
    terminal ||= result.terminal;
    start = end + 2;
  }
  return { events: joinDeltas(events), terminal };
}

describe("reading a stream however it is cut", () => {
  const deltaText = fc.string({ unit: fc.constantFrom("a", " ", "ü", "✓", "😀", '"', "\\", "\n", "\r", "}", "\u0001"), maxLength: 6 });
  const anyBlock = fc.oneof(
    deltaText.map((delta) => `event: response.output_text.delta\ndata: ${JSON.stringify({ delta })}\n\n`),
    deltaText.map((delta) => `event: quenro.reasoning\ndata: ${JSON.stringify({ delta })}\n\n`),
    fc.constantFrom(
      'event: quenro.tool_started\ndata: {"id":"c1","name":"host_exec","input":{"command":"ls"}}\n\n',
      'event: quenro.tool_completed\ndata: {"id":"c1","output":"ok"}\n\n',
      'event: response.output_text.delta\ndata: {"delta":"x"} \n\n',
      'event: response.output_text.delta\ndata: {"delta":"cut',
      'event: response.output_text.delta\ndata: {"delta":"two\ndata: lines"}\n\n',
      "event: response.completed\ndata: {}\n\n",
      ": keep-alive\n\n",
      "\n",
      'data: {"choices":[{"delta":{"content":"old"}}]}\n\n',
    ),
  );

  it.each([
    ["simple escapes", '{"delta":"\\"\\\\\\/\\b\\f\\n\\r\\t"}'],
    ["a code-point escape", '{"delta":"\\u00e9"}'],
    ["an escape not in the language", '{"delta":"\\x41"}'],
    ["an escaped backslash before the closing quote", '{"delta":"a\\\\"}'],
    ["an escaped closing quote", '{"delta":"a\\"}'],
    ["a quote that ends the string early", '{"delta":"a","delta":"b"}'],
    ["a raw control character", '{"delta":"a\\n\u0001"}'],
  ])("reads a delta with %s as the parser does", async (_, data) => {
    const text = `event: response.output_text.delta\ndata: {"delta":"\\t"}\n\nevent: response.output_text.delta\ndata: ${data}\n\n`;
    expect(joinDeltas((await readAll(streamOf([text]))).events)).toEqual(blockByBlock(text).events);
  });

  it("gives the events of its blocks read one by one", async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(anyBlock, { maxLength: 12 }), fc.array(fc.nat(), { maxLength: 6 }), async (blocks, cuts) => {
        const text = blocks.join("");
        const bytes = new TextEncoder().encode(text);
        const at = [...new Set(cuts.map((cut) => cut % (bytes.length + 1)))].sort((a, b) => a - b);
        const chunks = [0, ...at].map((from, i) => bytes.slice(from, [...at, bytes.length][i]));
        const read = await readAll(streamOf(chunks));
        expect({ events: joinDeltas(read.events), terminal: read.terminal }).toEqual(blockByBlock(text));
      }),
      { numRuns: 300 },
    );
  });
});

describe("the idle guard", () => {
  it("ends a stream that stays silent, and cancels it", async () => {
    let cancelled = false;
    const silent = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new TextEncoder().encode('event: quenro.reasoning\ndata: {"delta":"a"}\n\n'));
      },
      cancel() {
        cancelled = true;
      },
    });
    expect(await readAll(guardIdleStream(silent, 30))).toEqual({ events: [{ type: "reasoning", delta: "a" }], terminal: false });
    expect(cancelled).toBe(true);
  });

  it("passes a read error on", async () => {
    const broken = new ReadableStream<Uint8Array>({
      pull(controller) {
        controller.error(new Error("connection reset"));
      },
    });
    await expect(readAll(guardIdleStream(broken, 1_000))).rejects.toThrow("connection reset");
  });
});
