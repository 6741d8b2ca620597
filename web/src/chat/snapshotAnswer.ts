import { SnapshotTooLargeError, UnreadableSnapshotError } from "./errors";
import { NewestMessages, SNAPSHOT_KEEP_CHARS } from "./snapshotMessages";
import type { ChatMessage, JobSnapshot } from "./types";

// Never more than this much of one snapshot answer is read: past it the
// reading stops and the chat says the job is too large to load here.
export const SNAPSHOT_ANSWER_LIMIT = 256 * 1024 * 1024;

// The answer is decoded and scanned this much at a time, and the page gets
// its turn whenever a task has run this long, so that however large the
// answer, it never holds the main thread while it is read.
const SLICE = 1024 * 1024;
const TASK_MS = 8;

// Only these fields are taken besides the messages, each up to this length.
const FIELDS = new Set(["stateHash", "activeResponseId", "resumeResponseId", "eventSeq", "status"]);
const FIELD_CHARS = 64 * 1024;
const KEY_CHARS = 1024;

export interface SnapshotAnswer {
  fields: Omit<JobSnapshot, "messages">;
  // The messages kept, or null when the answer holds no list of them.
  messages: ChatMessage[] | null;
}

// Reads a job snapshot's answer as it arrives. The messages are parsed one
// at a time and only the newest are kept (NewestMessages), so neither the
// page's memory nor any one of its tasks grows with the size of the answer.
// The whole body is read before it is judged, so a body that breaks off
// counts as the network failure it is, and only one read whole can be unreadable.
export async function readSnapshotAnswer(answer: Response, signal: AbortSignal): Promise<SnapshotAnswer> {
  const scanner = new SnapshotScanner();
  if (answer.body !== null) {
    const reader = answer.body.getReader();
    const decoder = new TextDecoder();
    let size = 0;
    let taskStart = performance.now();
    const pause = async () => {
      if (performance.now() - taskStart < TASK_MS) return;
      await nextTask();
      signal.throwIfAborted();
      taskStart = performance.now();
    };
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.byteLength;
        if (size > SNAPSHOT_ANSWER_LIMIT) {
          void reader.cancel().catch(() => {});
          throw new SnapshotTooLargeError();
        }
        for (let at = 0; at < value.byteLength; at += SLICE) {
          scanner.feed(decoder.decode(value.subarray(at, at + SLICE), { stream: true }));
          await pause();
        }
      }
      scanner.feed(decoder.decode());
    } finally {
      reader.releaseLock();
    }
  }
  return scanner.finish();
}

function nextTask(): Promise<void> {
  // A message to itself, unlike a timer, is neither clamped nor throttled
  // while the page is hidden.
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
const OPEN_LIST = 0x5b;
const CLOSE_LIST = 0x5d;
const COMMA = 0x2c;
const COLON = 0x3a;
const STRING_STOP = /["\\]/g;

const isBlank = (c: number) => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;
const endsPrimitive = (c: number) => isBlank(c) || c === COMMA || c === CLOSE_OBJECT || c === CLOSE_LIST;
// Strings, objects, lists, numbers, true, false and null begin so.
const beginsValue = (c: number) => c === QUOTE || c === OPEN_OBJECT || c === OPEN_LIST || c === 0x2d || (c >= 0x30 && c <= 0x39) || c === 0x74 || c === 0x66 || c === 0x6e;

// The text of one JSON value as it arrives in pieces: where it ends, and
// the text itself while it stays within `limit` characters. JSON.parse
// judges the text; this only finds its end.
class ValueText {
  private pieces: string[] = [];
  chars = 0;
  over = false;
  private depth = 0;
  private inString = false;
  private escaped = false;
  private primitive: boolean | null = null;

  constructor(private readonly limit: number) {}

  // Scans `text` from `from`; answers where the value ended, or -1 when it goes on.
  scan(text: string, from: number): number {
    const end = text.length;
    let i = from;
    if (this.primitive === null) this.primitive = !(text.charCodeAt(i) === QUOTE || text.charCodeAt(i) === OPEN_OBJECT || text.charCodeAt(i) === OPEN_LIST);
    if (this.primitive) {
      while (i < end && !endsPrimitive(text.charCodeAt(i))) i++;
      this.take(text, from, i);
      return i < end ? i : -1;
    }
    while (i < end) {
      if (this.inString) {
        if (this.escaped) {
          this.escaped = false;
          i++;
          continue;
        }
        STRING_STOP.lastIndex = i;
        const stop = STRING_STOP.exec(text);
        if (stop === null) break;
        i = stop.index + 1;
        if (text.charCodeAt(stop.index) === BACKSLASH) this.escaped = true;
        else {
          this.inString = false;
          if (this.depth === 0) return this.done(text, from, i);
        }
        continue;
      }
      const c = text.charCodeAt(i++);
      if (c === QUOTE) this.inString = true;
      else if (c === OPEN_OBJECT || c === OPEN_LIST) this.depth++;
      else if ((c === CLOSE_OBJECT || c === CLOSE_LIST) && --this.depth === 0) return this.done(text, from, i);
    }
    this.take(text, from, end);
    return -1;
  }

  text(): string | null {
    return this.over ? null : this.pieces.join("");
  }

  private done(text: string, from: number, to: number): number {
    this.take(text, from, to);
    return to;
  }

  private take(text: string, from: number, to: number): void {
    if (this.over) return;
    this.chars += to - from;
    if (this.chars > this.limit) {
      this.over = true;
      this.pieces = [];
    } else if (to > from) this.pieces.push(text.slice(from, to));
  }
}

class Unreadable extends Error {}

function parsed(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new Unreadable();
  }
}

type State = "start" | "firstKey" | "key" | "nextKey" | "colon" | "value" | "field" | "afterField" | "firstEntry" | "entry" | "nextEntry" | "afterEntry" | "end";

// The top of a snapshot answer, one object, read as its text arrives: the
// few fields the chat needs, and the list of messages entry by entry.
class SnapshotScanner {
  private state: State = "start";
  private bad = false;
  private value: ValueText | null = null;
  private key: string | null = null;
  private readonly fields: Record<string, unknown> = {};
  private newest: NewestMessages | null = null;

  feed(text: string): void {
    if (this.bad) return;
    try {
      this.scan(text);
    } catch (error) {
      if (!(error instanceof Unreadable)) throw error;
      this.bad = true;
    }
  }

  finish(): SnapshotAnswer {
    if (this.bad || this.state !== "end") throw new UnreadableSnapshotError();
    return { fields: this.fields, messages: this.newest?.messages() ?? null };
  }

  private scan(text: string): void {
    const end = text.length;
    let i = 0;
    while (i < end) {
      const value = this.value;
      if (value !== null) {
        const after = value.scan(text, i);
        if (after < 0) return;
        i = after;
        this.value = null;
        this.ended(value);
        continue;
      }
      const c = text.charCodeAt(i);
      if (isBlank(c)) {
        i++;
        continue;
      }
      this.step(c);
      if (this.value === null) i++;
    }
  }

  // One character outside any value; a value that begins there is scanned next.
  private step(c: number): void {
    const expect = (ok: boolean) => {
      if (!ok) throw new Unreadable();
    };
    switch (this.state) {
      case "start":
        expect(c === OPEN_OBJECT);
        this.state = "firstKey";
        return;
      case "firstKey":
      case "nextKey":
        if (c === CLOSE_OBJECT && this.state === "firstKey") {
          this.state = "end";
          return;
        }
        expect(c === QUOTE);
        this.begin(KEY_CHARS, "key");
        return;
      case "colon":
        expect(c === COLON);
        this.state = "value";
        return;
      case "value":
        if (this.key === "messages" && c === OPEN_LIST) {
          // A later list of the same name is the one JSON.parse would keep.
          this.newest = new NewestMessages();
          this.state = "firstEntry";
          return;
        }
        expect(beginsValue(c));
        this.begin(this.key !== null && FIELDS.has(this.key) ? FIELD_CHARS : 0, "field");
        return;
      case "afterField":
        expect(c === COMMA || c === CLOSE_OBJECT);
        this.state = c === COMMA ? "nextKey" : "end";
        return;
      case "firstEntry":
      case "nextEntry":
        if (c === CLOSE_LIST && this.state === "firstEntry") {
          this.state = "afterField";
          return;
        }
        expect(beginsValue(c));
        this.begin(SNAPSHOT_KEEP_CHARS, "entry");
        return;
      case "afterEntry":
        expect(c === COMMA || c === CLOSE_LIST);
        this.state = c === COMMA ? "nextEntry" : "afterField";
        return;
      default:
        throw new Unreadable();
    }
  }

  private begin(limit: number, state: State): void {
    this.value = new ValueText(limit);
    this.state = state;
  }

  private ended(value: ValueText): void {
    const text = value.text();
    if (this.state === "key") {
      const key = text === null ? null : parsed(text);
      this.key = typeof key === "string" ? key : null;
      this.state = "colon";
    } else if (this.state === "field") {
      if (this.key === "messages") this.newest = null;
      if (text !== null && this.key !== null && FIELDS.has(this.key)) this.fields[this.key] = parsed(text);
      else if (this.key !== null) delete this.fields[this.key];
      this.state = "afterField";
    } else {
      if (text === null) this.newest!.skip();
      else this.newest!.add(parsed(text), value.chars);
      this.state = "afterEntry";
    }
  }
}
