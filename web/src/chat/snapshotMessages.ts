import { finiteNumber, isObject, nonEmptyText, text } from "../widgets/values";
import { targetAddress } from "./toolAddress";
import type { ChatMessage, ChatPart, ToolCall } from "./types";

// The messages of a job snapshot in the shape the list needs. A snapshot is
// read as strictly as a stream: entries that are not messages are left out,
// parts are always a list, texts are texts, and a call's record holds only
// what its fields can be. So a damaged snapshot shows less instead of
// breaking the chat.
export function snapshotMessages(raw: readonly unknown[]): ChatMessage[] {
  const messages: ChatMessage[] = [];
  for (const entry of raw) {
    if (!isObject(entry)) continue;
    const { id, role, createdAt } = entry;
    if (typeof id !== "string" || (role !== "user" && role !== "assistant")) continue;
    const parts: ChatPart[] = [];
    if (Array.isArray(entry.parts)) {
      for (const part of entry.parts) {
        const read = snapshotPart(part);
        if (read !== null) parts.push(read);
      }
    }
    const message: ChatMessage = { id, role, parts };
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
