import { eventFromBlock } from "./chatEventBlock";
import type { ChatEvent } from "./types";

// Most blocks of a turn are deltas written as {"delta":"…"}. One whose text
// holds only plain characters and one-letter escapes means exactly that text
// unescaped, and is read without parsing: a run of such blocks is recognised
// by one match and its texts cut out between the quotes. Consecutive deltas
// of a kind are handed on as one, which the message list would have joined
// anyway.
const DELTA_KINDS = [
  { type: "text", head: 'event: response.output_text.delta\ndata: {"delta":"', run: runOf("response\\.output_text\\.delta") },
  { type: "reasoning", head: 'event: quenro.reasoning\ndata: {"delta":"', run: runOf("quenro\\.reasoning") },
] as const;
// A delta block ends with these four characters after its text; a text holds
// no raw line feed, so the first of them after its start ends it.
const DELTA_TAIL = '"}\n\n';

function runOf(name: string): RegExp {
  const plain = '[^"\\\\\\u0000-\\u001f]*';
  return new RegExp(`(?:event: ${name}\\ndata: \\{"delta":"${plain}(?:\\\\["\\\\/bfnrt]${plain})*"\\}\\n\\n)+`, "y");
}

type DeltaKind = (typeof DELTA_KINDS)[number];

// The kind whose run of plain deltas may start at `at`, told by a letter of
// each name that the other events of its family do not share.
function deltaKindAt(buffer: string, at: number): DeltaKind | undefined {
  const letter = buffer.charCodeAt(at + 7);
  if (letter === 114 /* r */) return buffer.charCodeAt(at + 16) === 111 /* o */ ? DELTA_KINDS[0] : undefined;
  return letter === 113 /* q */ && buffer.charCodeAt(at + 14) === 114 /* r */ ? DELTA_KINDS[1] : undefined;
}

const LINE_FEED = 10;
// The longest block kept, in characters: room for a tool's output of several
// megabytes, however escaped.
const MAX_BLOCK_LENGTH = 64 * 1024 * 1024;
const ESCAPED: Record<string, string> = { '"': '"', "\\": "\\", "/": "/", b: "\b", f: "\f", n: "\n", r: "\r", t: "\t" };

// The text of a delta's string whose escapes are all one-letter ones.
function unescaped(raw: string): string {
  let text = "";
  let plain = 0;
  for (let at = raw.indexOf("\\"); at >= 0; at = raw.indexOf("\\", plain)) {
    text += raw.slice(plain, at) + ESCAPED[raw[at + 1]!];
    plain = at + 2;
  }
  return text + raw.slice(plain);
}

// Cuts decoded text into the blocks between blank lines and reads them into
// events. Whatever follows the last blank line waits for the next chunk,
// kept in pieces until a blank line ends it, so a long block is neither
// copied nor searched again for every chunk it spans. Only the block that
// spans chunks is joined; the rest is read where the decoder put it.
//
// A block is never kept past `maxBlockLength` characters: a longer one is
// dropped whole, up to the blank line that ends it, so a stream that never
// ends its block cannot fill the memory.
export class EventScanner {
  private kept: string[] = [];
  private keptLength = 0;
  // The block being dropped, and whether the text seen of it so far ends in
  // a line feed (a blank line may straddle two chunks).
  private dropping = false;
  private droppedLineFeed = false;
  private pending: DeltaKind | undefined;
  private pendingText = "";
  terminal = false;

  constructor(private readonly maxBlockLength = MAX_BLOCK_LENGTH) {}

  push(text: string, events: ChatEvent[]): void {
    if (this.dropping) {
      const after = this.endOfDropped(text);
      if (after < 0) return;
      this.dropping = false;
      text = text.slice(after);
    }
    const lastBlank = text.lastIndexOf("\n\n");
    // The kept text holds no blank line, but it may end in a line feed that
    // the new text's first character makes one.
    const straddles = this.keptLength > 0 && text.charCodeAt(0) === LINE_FEED && this.keptEndsWithLineFeed();
    if (lastBlank < 0 && !straddles) {
      if (this.keptLength + text.length > this.maxBlockLength) this.drop(text);
      else {
        if (text !== "") this.kept.push(text);
        this.keptLength += text.length;
      }
      return;
    }
    let at = 0;
    if (this.keptLength > 0) {
      at = straddles ? 1 : text.indexOf("\n\n") + 2;
      const joined = this.kept.join("") + text.slice(0, at);
      this.readBlocks(joined, 0, joined.length - 2, events);
    }
    at = this.readBlocks(text, at, lastBlank, events);
    this.flush(events);
    this.kept = at < text.length ? [text.slice(at)] : [];
    this.keptLength = text.length - at;
  }

  // Reads the blocks of `buffer` from `at` that start at or before
  // `lastBlank`, so are complete; answers where the next block starts.
  private readBlocks(buffer: string, at: number, lastBlank: number, events: ChatEvent[]): number {
    // Where the next backslash is, or Infinity when there is none; searched
    // for again only once passed, so the buffer is searched once however
    // many deltas it holds.
    let backslash = -1;
    while (at <= lastBlank) {
      const kind = deltaKindAt(buffer, at);
      if (kind !== undefined) {
        kind.run.lastIndex = at;
        if (kind.run.test(buffer)) {
          const runEnd = kind.run.lastIndex;
          let text = this.pendingOf(kind, events);
          for (let from = at + kind.head.length; from < runEnd; from += DELTA_TAIL.length + kind.head.length) {
            if (backslash < from) {
              backslash = buffer.indexOf("\\", from);
              if (backslash < 0) backslash = Infinity;
            }
            let close = buffer.indexOf('"', from);
            if (backslash < close) {
              close = buffer.indexOf(DELTA_TAIL, from);
              text += unescaped(buffer.slice(from, close));
            } else text += buffer.slice(from, close);
            from = close;
          }
          this.pendingText = text;
          at = runEnd;
          continue;
        }
      }
      const end = buffer.indexOf("\n\n", at);
      const result = eventFromBlock(buffer.slice(at, end));
      if (result.event) {
        this.flush(events);
        events.push(result.event);
      }
      if (result.terminal) this.terminal = true;
      at = end + 2;
    }
    return at;
  }

  // The text gathered so far for a run of `kind`, after handing on a run of
  // the other kind.
  private pendingOf(kind: DeltaKind, events: ChatEvent[]): string {
    if (kind !== this.pending) this.flush(events);
    this.pending = kind;
    return this.pendingText;
  }

  private flush(events: ChatEvent[]): void {
    if (this.pending !== undefined && this.pendingText !== "") events.push({ type: this.pending.type, delta: this.pendingText });
    this.pending = undefined;
    this.pendingText = "";
  }

  private drop(text: string): void {
    this.kept = [];
    this.keptLength = 0;
    this.dropping = true;
    this.droppedLineFeed = text.charCodeAt(text.length - 1) === LINE_FEED;
  }

  // Where the text after the block being dropped starts in `text`, or -1
  // when the block goes on past it.
  private endOfDropped(text: string): number {
    if (this.droppedLineFeed && text.charCodeAt(0) === LINE_FEED) return 1;
    const blank = text.indexOf("\n\n");
    if (blank >= 0) return blank + 2;
    if (text !== "") this.droppedLineFeed = text.charCodeAt(text.length - 1) === LINE_FEED;
    return -1;
  }

  private keptEndsWithLineFeed(): boolean {
    const last = this.kept[this.kept.length - 1]!;
    return last.charCodeAt(last.length - 1) === LINE_FEED;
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
