// The chat's stream reading and event application, measured on a made-up
// stream of a long agent turn, against a loop that only cuts the same bytes
// into blocks.
import { MessageList } from "../../src/chat/messageList";
import { readChatEvents } from "../../src/chat/readChatEvents";
import type { ChatMessage } from "../../src/chat/types";

const encoder = new TextEncoder();

function block(name: string, data: unknown): string {
  return `event: ${name}\ndata: ${JSON.stringify(data)}\n\n`;
}

// A turn as agents write it: mostly text in small deltas, a thought before
// each step and a tool call started and finished every fifty events.
export function turnEvents(count: number): string[] {
  const events = [block("response.created", { response: { id: "resp_bench" } })];
  for (let i = 1; events.length < count; i++) {
    const step = i % 50;
    if (step === 48) events.push(block("quenro.tool_started", { id: `call_${i}`, name: "host_read_file", input: { path: `~/notes/${i}.md` }, effect: "read" }));
    else if (step === 49) events.push(block("quenro.tool_completed", { id: `call_${i - 1}`, name: "host_read_file", output: { path: `~/notes/${i - 1}.md`, size_bytes: 120 + i }, duration_ms: 12 }));
    else if (step === 0) events.push(block("quenro.reasoning", { delta: "Checking the next file. " }));
    else if (step === 25) events.push(block("response.output_text.delta", { delta: `a "quoted" word ` }));
    else events.push(block("response.output_text.delta", { delta: `word${i} ünïcødé ` }));
  }
  return events.slice(0, count);
}

// The bytes as a socket hands them over: in pieces of about 4 KiB, cut
// anywhere, even inside a character.
export function chunked(events: string[], size = 4096): Uint8Array[] {
  const bytes = encoder.encode(events.join(""));
  const chunks: Uint8Array[] = [];
  for (let at = 0; at < bytes.length; at += size) chunks.push(bytes.subarray(at, at + size));
  return chunks;
}

function streamOf(chunks: Uint8Array[]): ReadableStream<Uint8Array> {
  let next = 0;
  return new ReadableStream({
    pull(controller) {
      if (next < chunks.length) controller.enqueue(chunks[next++]!);
      else controller.close();
    },
  });
}

// The floor: the same stream, decoded and cut at its blank lines, nothing more.
async function floor(chunks: Uint8Array[]): Promise<number> {
  const reader = streamOf(chunks).getReader();
  const decoder = new TextDecoder();
  let buffer = "";
  let blocks = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return blocks;
    buffer += decoder.decode(value, { stream: true });
    let start = 0;
    for (let end = buffer.indexOf("\n\n"); end >= 0; end = buffer.indexOf("\n\n", start)) {
      if (buffer.slice(start, end) !== "") blocks++;
      start = end + 2;
    }
    buffer = buffer.slice(start);
  }
}

async function applied(chunks: Uint8Array[], list: MessageList): Promise<ChatMessage[]> {
  await readChatEvents(streamOf(chunks), (events) => list.apply(events, "a1"));
  return list.messages;
}

async function timed(run: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

const start = (): MessageList => new MessageList([{ id: "a1", role: "assistant", parts: [] }]);

// A thousand events take about a millisecond, near the timer's grain, so
// each of those figures is the mean of this many runs in a row.
const SLICE_RUNS = 8;

async function timedSlice(run: () => Promise<unknown>): Promise<number> {
  return (
    (await timed(async () => {
      for (let i = 0; i < SLICE_RUNS; i++) await run();
    })) / SLICE_RUNS
  );
}

// The first rounds run while the code is still being compiled, so they are
// not counted: this many rounds in a row are run before any is timed.
const WARM_UP_ROUNDS = 20;

// Best of `rounds` after the warm-up, the figures compared with each other
// run alternately so both see the same machine. The speed and the growth are
// measured one after the other, so neither's work stands between the runs
// of the other.
async function measure(count: number, rounds: number) {
  const events = turnEvents(count);
  const all = chunked(events);
  const first = chunked(events.slice(0, 1000));
  const last = chunked(events.slice(-1000));
  const speed = await bestOf(rounds, {
    floor: () => timed(() => floor(all)),
    engine: () => timed(() => applied(all, start())),
  });
  const built = await builtBefore(events);
  const growth = await bestOf(rounds, {
    first: () => timedSlice(() => applied(first, start())),
    last: () => timedSlice(() => applied(last, new MessageList(built))),
  });
  const check = await applied(all, start());
  return { ...speed, ...growth, parts: check[0]!.parts.length };
}

async function bestOf<K extends string>(rounds: number, runs: Record<K, () => Promise<number>>): Promise<Record<K, number>> {
  const best = {} as Record<K, number>;
  for (let round = -WARM_UP_ROUNDS; round < rounds; round++) {
    for (const key in runs) {
      const time = await runs[key]();
      if (round >= 0) best[key] = Math.min(best[key] ?? Infinity, time);
    }
  }
  return best;
}

// The list the last thousand events land on: the one the events before them
// built. Each timed run applies them to its own copy (the list's records are
// never changed). It is built once, ahead of the rounds, so that it is as
// old as a long turn's list is and the runs are not charged with moving
// what it was just built of out of the young generation.
async function builtBefore(events: string[]): Promise<ChatMessage[]> {
  const built = start();
  await applied(chunked(events.slice(0, -1000)), built);
  return built.messages;
}

declare global {
  interface Window {
    measureChatStream: typeof measure;
  }
}

window.measureChatStream = measure;
