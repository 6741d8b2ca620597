import { eventFromBlock } from "./chatEventBlock";
import type { ChatEvent } from "./types";

// Most blocks of a turn are deltas written as {"delta":"…"}. One whose text
// holds no quote, backslash or control character means exactly that text
// and is read without parsing; consecutive ones of a kind are handed on as
// one delta, which the message list would have joined anyway.
const DELTA_HEADS = [
  ["text", 'event: response.output_text.delta\ndata: {"delta":"'],
  ["reasoning", 'event: quenro.reasoning\ndata: {"delta":"'],
] as const;
const NOT_PLAIN = /["\\\u0000-\u001f]/;

type DeltaKind = (typeof DELTA_HEADS)[number][0];

function plainDelta(buffer: string, start: number, end: number): { kind: DeltaKind; text: string } | undefined {
  if (buffer.charCodeAt(end - 1) !== 125 || buffer.charCodeAt(end - 2) !== 34) return undefined;
  for (const [kind, head] of DELTA_HEADS) {
    if (end - start < head.length + 2 || buffer.slice(start, start + head.length) !== head) continue;
    const text = buffer.slice(start + head.length, end - 2);
    return NOT_PLAIN.test(text) ? undefined : { kind, text };
  }
  return undefined;
}

// Cuts decoded text into the blocks between blank lines and reads them into
// events; whatever follows the last blank line waits for the next chunk.
export class EventScanner {
  private buffer = "";
  terminal = false;

  push(text: string, events: ChatEvent[]): void {
    const buffer = this.buffer + text;
    let start = 0;
    let pending: { kind: DeltaKind; text: string } | undefined;
    const flush = () => {
      if (pending && pending.text !== "") events.push({ type: pending.kind, delta: pending.text });
      pending = undefined;
    };
    // The text kept from before holds no blank line, except perhaps one that
    // the new text completes.
    for (let end = buffer.indexOf("\n\n", Math.max(0, this.buffer.length - 1)); end >= 0; end = buffer.indexOf("\n\n", start)) {
      const blockStart = start;
      start = end + 2;
      const plain = plainDelta(buffer, blockStart, end);
      if (plain !== undefined) {
        if (pending?.kind === plain.kind) pending.text += plain.text;
        else {
          flush();
          pending = plain;
        }
        continue;
      }
      const result = eventFromBlock(buffer.slice(blockStart, end));
      if (result.event) {
        flush();
        events.push(result.event);
      }
      if (result.terminal) this.terminal = true;
    }
    flush();
    this.buffer = start === 0 ? buffer : buffer.slice(start);
  }
}

// Reads an event stream to its end. The events of one chunk are handed on
// together, so a burst of deltas costs one change of the message list.
// Answers whether a terminal event came. Aborting `signal` cancels the
// stream and rejects with the abort.
export async function readChatEvents(
  stream: ReadableStream<Uint8Array>,
  onEvents: (events: ChatEvent[]) => void,
  signal?: AbortSignal,
): Promise<boolean> {
  const reader = stream.getReader();
  const decoder = new TextDecoder();
  const scanner = new EventScanner();
  const cancel = () => void reader.cancel().catch(() => {});
  signal?.addEventListener("abort", cancel);
  try {
    for (;;) {
      signal?.throwIfAborted();
      const { done, value } = await reader.read();
      signal?.throwIfAborted();
      if (done) break;
      const events: ChatEvent[] = [];
      scanner.push(decoder.decode(value, { stream: true }), events);
      if (events.length > 0) onEvents(events);
    }
    // An unfinished block at the end is dropped.
    return scanner.terminal;
  } finally {
    signal?.removeEventListener("abort", cancel);
    reader.releaseLock();
  }
}

export const IDLE_LIMIT_MS = 45_000;

// A stream that stays silent for the limit counts as ended, not failed: the
// wait is given up, the underlying stream cancelled and the wrapped one closed.
export function guardIdleStream(stream: ReadableStream<Uint8Array>, limitMs = IDLE_LIMIT_MS): ReadableStream<Uint8Array> {
  const reader = stream.getReader();
  let timer: ReturnType<typeof setTimeout> | undefined;
  return new ReadableStream<Uint8Array>({
    async pull(controller) {
      timer = setTimeout(() => void reader.cancel().catch(() => {}), limitMs);
      try {
        const { done, value } = await reader.read();
        if (done) controller.close();
        else controller.enqueue(value);
      } finally {
        clearTimeout(timer);
      }
    },
    cancel(reason) {
      clearTimeout(timer);
      return reader.cancel(reason).catch(() => {});
    },
  });
}
