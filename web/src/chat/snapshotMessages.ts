import { finiteNumber, isObject, nonEmptyText, text } from "../widgets/values";
import { targetAddress } from "./toolAddress";
import { isToolPart, type ChatMessage, type ChatPart, type ToolCall } from "./types";

// At most this many entries, messages and parts together, are kept of one
// snapshot, and at most this many characters of its messages' text: a job's
// conversation stays far below both, and a snapshot past them would hold the
// page while it is read and drawn. The newest are kept, so a long job can
// still be followed and answered; what is left is not dropped unsaid: the
// first message kept counts the earlier messages, and a message cut short
// counts its earlier parts (`leftOut`), and the transcript says so.
export const SNAPSHOT_READ_LIMIT = 10_000;
export const SNAPSHOT_KEEP_CHARS = 32 * 1024 * 1024;

// Calls that wait for an answer are kept even from the messages that are
// not, since the job goes nowhere until they are answered; up to this many.
const WAITING_KEPT = 1_000;

interface Kept {
  message: ChatMessage;
  chars: number;
}

const isWaiting = (part: ChatPart) => isToolPart(part) && part.tool.status === "suspended";

// The newest messages of a snapshot, kept as its entries are read one by
// one, oldest first out, so that what is held never passes the limits.
export class NewestMessages {
  private kept: (Kept | undefined)[] = [];
  private head = 0;
  private chars = 0;
  private entries = 0;
  private readonly waiting: ChatMessage[] = [];
  private waitingCalls = 0;
  private dropped = 0;

  // One entry and the length of its text in the answer.
  add(entry: unknown, chars: number): void {
    const message = snapshotMessage(entry);
    if (message === null) return;
    this.kept.push({ message, chars });
    this.chars += chars;
    this.entries += 1 + message.parts.length;
    while ((this.chars > SNAPSHOT_KEEP_CHARS || this.entries > SNAPSHOT_READ_LIMIT) && this.kept.length - this.head > 1) this.dropOldest();
  }

  // An entry too long to be read at all. What is kept stays the newest run
  // of the job, so the entries before it go too, and every one of them is
  // an earlier one the note counts.
  skip(): void {
    while (this.kept.length > this.head) this.dropOldest();
    this.dropped++;
  }

  messages(): ChatMessage[] {
    const kept = this.kept.slice(this.head).map((k) => k!.message);
    // Only a message kept alone can hold more than the limit.
    if (this.entries > SNAPSHOT_READ_LIMIT) kept[0] = newestParts(kept[0]!, SNAPSHOT_READ_LIMIT - 1);
    const messages = [...this.waiting, ...kept];
    if (this.dropped > 0 && messages.length > 0) messages[0] = { ...messages[0]!, leftOut: { parts: messages[0]!.leftOut?.parts ?? 0, messages: this.dropped } };
    return messages;
  }

  private dropOldest(): void {
    const { message, chars } = this.kept[this.head]!;
    this.kept[this.head++] = undefined;
    if (this.head > 1024 && this.head * 2 > this.kept.length) {
      this.kept = this.kept.slice(this.head);
      this.head = 0;
    }
    this.chars -= chars;
    this.entries -= 1 + message.parts.length;
    const waiting = message.parts.filter(isWaiting);
    if (waiting.length === 0) {
      this.dropped++;
      return;
    }
    this.waiting.push({ ...message, parts: waiting });
    this.waitingCalls += waiting.length;
    while (this.waitingCalls > WAITING_KEPT) this.waitingCalls -= this.waiting.shift()!.parts.length;
  }
}

// A message's newest `keep` parts, and the waiting calls among the others.
function newestParts(message: ChatMessage, keep: number): ChatMessage {
  const cut = message.parts.length - keep;
  const parts = [...message.parts.slice(0, cut).filter(isWaiting), ...message.parts.slice(cut)];
  return { ...message, parts, leftOut: { parts: message.parts.length - parts.length, messages: 0 } };
}

// The messages of a snapshot already read as a list, as NewestMessages keeps them.
export function snapshotMessages(raw: readonly unknown[]): ChatMessage[] {
  const newest = new NewestMessages();
  for (const entry of raw) newest.add(entry, 0);
  return newest.messages();
}

// One entry of a snapshot in the shape the list needs, or null when it is
// not a message. A snapshot is read as strictly as a stream: parts are
// always a list, texts are texts, and a call's record holds only what its
// fields can be. So a damaged snapshot shows less instead of breaking the chat.
export function snapshotMessage(entry: unknown): ChatMessage | null {
  if (!isObject(entry)) return null;
  const { id, role, createdAt } = entry;
  if (typeof id !== "string" || (role !== "user" && role !== "assistant")) return null;
  const parts: ChatPart[] = [];
  if (Array.isArray(entry.parts)) {
    for (const raw of entry.parts) {
      const read = snapshotPart(raw);
      if (read !== null) parts.push(read);
    }
  }
  const message: ChatMessage = { id, role, parts };
  if (typeof createdAt === "string") message.createdAt = createdAt;
  return message;
}

function snapshotPart(part: unknown): ChatPart | null {
  if (!isObject(part) || typeof part.type !== "string") return null;
  if (part.type === "text" || part.type === "reasoning") return typeof part.text === "string" ? { type: part.type, text: part.text } : null;
  if (part.type === "tool") {
    const tool = snapshotCall(part.tool);
    return tool === null ? null : { type: "tool", tool };
  }
  // Files, selections and parts this client does not know are read by the
  // views that show them.
  return part as ChatPart;
}

// A call as a snapshot records it, with the defaults a stream's events give:
// no name is "", no input is {}. A call without an id cannot be told apart
// from any other and is left out. `deliveryError` is this client's own and
// never taken from the service.
export function snapshotCall(raw: unknown): ToolCall | null {
  if (!isObject(raw)) return null;
  const id = nonEmptyText(raw.id);
  if (id === undefined) return null;
  const call: ToolCall = { id, name: text(raw.name) ?? "", input: isObject(raw.input) ? raw.input : {}, status: text(raw.status) ?? "" };
  if (raw.output !== undefined) call.output = raw.output;
  if (raw.error !== undefined) call.error = raw.error;
  const target = text(raw.target);
  if (target !== undefined) call.target = target;
  const address = targetAddress(raw);
  if (address !== undefined) call.targetAssetId = address;
  for (const key of ["icon", "title", "effect", "parentId"] as const) {
    const value = text(raw[key]);
    if (value !== undefined) call[key] = value;
  }
  const durationMs = finiteNumber(raw.durationMs);
  if (durationMs !== undefined) call.durationMs = durationMs;
  if (isObject(raw.preview)) call.preview = raw.preview;
  return call;
}
