import { eventFromBlock } from "./chatEventBlock";
import type { ChatEvent } from "./types";

// Cuts decoded text into the blocks between blank lines; whatever follows the
// last blank line waits for the next chunk.
export class BlockSplitter {
  private buffer = "";

  push(text: string, onBlock: (block: string) => void): void {
    const buffer = this.buffer + text;
    // The text kept from before holds no blank line, except perhaps one that
    // the new text completes.
    let start = 0;
    for (let end = buffer.indexOf("\n\n", Math.max(0, this.buffer.length - 1)); end >= 0; end = buffer.indexOf("\n\n", start)) {
      onBlock(buffer.slice(start, end));
      start = end + 2;
    }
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
  const splitter = new BlockSplitter();
  let terminal = false;
  let batch: ChatEvent[] = [];
  const onBlock = (block: string) => {
    const result = eventFromBlock(block);
    if (result.event) batch.push(result.event);
    if (result.terminal) terminal = true;
  };
  const cancel = () => void reader.cancel().catch(() => {});
  signal?.addEventListener("abort", cancel);
  try {
    for (;;) {
      signal?.throwIfAborted();
      const { done, value } = await reader.read();
      signal?.throwIfAborted();
      if (done) break;
      splitter.push(decoder.decode(value, { stream: true }), onBlock);
      if (batch.length > 0) {
        const events = batch;
        batch = [];
        onEvents(events);
      }
    }
    // An unfinished block at the end is dropped.
    return terminal;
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
