import { eventFromBlock } from "./chatEventBlock";
import type { ChatEvent } from "./types";

// Most blocks of a turn are text deltas written as {"delta":"…"}. One whose
// text holds no quote, backslash or control character means exactly that
// text and is read without parsing; consecutive ones are handed on as one
// delta, which the message list would have joined anyway.
const DELTA_HEAD = 'event: response.output_text.delta\ndata: {"delta":"';
const NOT_PLAIN = /["\\\u0000-\u001f]/;

function plainDelta(buffer: string, start: number, end: number): string | undefined {
  if (end - start < DELTA_HEAD.length + 2 || buffer.charCodeAt(end - 1) !== 125 || buffer.charCodeAt(end - 2) !== 34) return undefined;
  if (buffer.slice(start, start + DELTA_HEAD.length) !== DELTA_HEAD) return undefined;
  const text = buffer.slice(start + DELTA_HEAD.length, end - 2);
  return NOT_PLAIN.test(text) ? undefined : text;
}

// Cuts decoded text into the blocks between blank lines and reads them into
// events; whatever follows the last blank line waits for the next chunk.
export class EventScanner {
  private buffer = "";
  terminal = false;

  push(text: string, events: ChatEvent[]): void {
    const buffer = this.buffer + text;
    let start = 0;
    let pending = "";
    // The text kept from before holds no blank line, except perhaps one that
    // the new text completes.
    for (let end = buffer.indexOf("\n\n", Math.max(0, this.buffer.length - 1)); end >= 0; end = buffer.indexOf("\n\n", start)) {
      const blockStart = start;
      start = end + 2;
      const plain = plainDelta(buffer, blockStart, end);
      if (plain !== undefined) {
        pending += plain;
        continue;
      }
      const result = eventFromBlock(buffer.slice(blockStart, end));
      if (result.event) {
        if (pending !== "") events.push({ type: "text", delta: pending });
        pending = "";
        events.push(result.event);
      }
      if (result.terminal) this.terminal = true;
    }
    if (pending !== "") events.push({ type: "text", delta: pending });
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
