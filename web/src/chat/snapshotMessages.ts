import { finiteNumber, isObject, nonEmptyText, text } from "../widgets/values";
import { targetAddress } from "./toolAddress";
import type { ChatMessage, ChatPart, ToolCall } from "./types";

// At most this many entries, messages and parts together, are read from
// one snapshot, in order. A job's conversation stays far below it; a
// snapshot past it would hold the page while it is read and drawn. What is
// past it is not dropped unsaid: the last message read counts its parts
// and the messages that were left (`leftOut`), and the transcript says so.
export const SNAPSHOT_READ_LIMIT = 10_000;

// The messages of a job snapshot in the shape the list needs. A snapshot is
// read as strictly as a stream: entries that are not messages are left out,
// parts are always a list, texts are texts, and a call's record holds only
// what its fields can be. So a damaged snapshot shows less instead of
// breaking the chat.
export function snapshotMessages(raw: readonly unknown[]): ChatMessage[] {
  const messages: ChatMessage[] = [];
  let budget = SNAPSHOT_READ_LIMIT;
  for (let at = 0; at < raw.length; at++) {
    const entry = raw[at];
    if (!isObject(entry)) continue;
    const { id, role, createdAt } = entry;
    if (typeof id !== "string" || (role !== "user" && role !== "assistant")) continue;
    if (budget === 0) {
      const last = messages[messages.length - 1]!;
      last.leftOut = { parts: last.leftOut?.parts ?? 0, messages: raw.length - at };
      break;
    }
    budget--;
    const parts: ChatPart[] = [];
    const message: ChatMessage = { id, role, parts };
    if (Array.isArray(entry.parts)) {
      let next = 0;
      for (; next < entry.parts.length && budget > 0; next++, budget--) {
        const read = snapshotPart(entry.parts[next]);
        if (read !== null) parts.push(read);
      }
      if (next < entry.parts.length) message.leftOut = { parts: entry.parts.length - next, messages: 0 };
    }
    if (typeof createdAt === "string") message.createdAt = createdAt;
    messages.push(message);
  }
  return messages;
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
