import { targetAddress } from "./toolAddress";
import type { ChatEvent, ToolPatch } from "./types";

export interface BlockResult {
  event: ChatEvent | null;
  terminal: boolean;
}

const NOTHING: BlockResult = { event: null, terminal: false };
const END: BlockResult = { event: null, terminal: true };

type Json = Record<string, unknown>;

// What `parsed` answers for data that is not JSON.
const NOT_JSON: unique symbol = Symbol("not JSON");

function parsed(data: string): unknown {
  try {
    return JSON.parse(data);
  } catch {
    return NOT_JSON;
  }
}

function objectOf(value: unknown): Json | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Json) : undefined;
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

// One block of the stream, cut at the blank line: its event name and its data
// lines. Only a line feed ends a line; a carriage return is kept as it is.
export function splitBlock(block: string): { name: string | undefined; data: string } {
  // Most blocks are one event line and one data line; they are cut without
  // walking the lines.
  if (block.startsWith("event: ")) {
    const newline = block.indexOf("\n");
    if (newline > 0 && block.startsWith("data: ", newline + 1) && block.indexOf("\n", newline + 1) < 0) {
      return { name: block.slice(7, newline), data: block.slice(newline + 7) };
    }
  }
  let name: string | undefined;
  let data: string[] | undefined;
  let start = 0;
  while (start <= block.length) {
    let end = block.indexOf("\n", start);
    if (end < 0) end = block.length;
    if (block.startsWith("event: ", start)) name = block.slice(start + 7, end);
    else if (block.startsWith("data: ", start)) (data ??= []).push(block.slice(start + 6, end));
    start = end + 1;
  }
  return { name, data: data === undefined ? "" : data.join("\n") };
}

export function eventFromBlock(block: string): BlockResult {
  const { name, data } = splitBlock(block);
  if (data === "") return NOTHING;
  switch (name) {
    case "response.completed":
      return END;
    case "response.failed":
      return { event: failure(data), terminal: true };
    case "response.created": {
      const id = nonEmptyText(objectOf(objectOf(parsed(data))?.response)?.id);
      return id === undefined ? NOTHING : { event: { type: "response_id", id }, terminal: false };
    }
    case "response.output_text.delta":
      return deltaEvent("text", data);
    case "quenro.reasoning":
      return deltaEvent("reasoning", data);
    case "quenro.done":
      return parsed(data) !== NOT_JSON ? END : NOTHING;
    case "quenro.tool_started":
      return toolEvent("running", data);
    case "quenro.tool_completed":
      return toolEvent("completed", data);
    case "quenro.tool_failed":
      return toolEvent("failed", data);
    case "quenro.tool_suspended":
      return toolEvent("suspended", data);
  }
  // Other names of the two families are not for this client.
  if (name !== undefined && (name.startsWith("response.") || name.startsWith("quenro."))) return NOTHING;
  if (data === "[DONE]") return END;
  const choices = objectOf(parsed(data))?.choices;
  const first = Array.isArray(choices) ? objectOf(choices[0]) : undefined;
  const delta = nonEmptyText(objectOf(first?.delta)?.content);
  return delta === undefined ? NOTHING : { event: { type: "text", delta }, terminal: false };
}

function deltaEvent(type: "text" | "reasoning", data: string): BlockResult {
  const delta = nonEmptyText(objectOf(parsed(data))?.delta);
  return delta === undefined ? NOTHING : { event: { type, delta }, terminal: false };
}

function toolEvent(status: string, data: string): BlockResult {
  const body = objectOf(parsed(data));
  const tool = body === undefined ? null : toolPatch(status, body);
  return tool === null ? NOTHING : { event: { type: "tool", tool }, terminal: false };
}

function failure(data: string): ChatEvent {
  const body = objectOf(parsed(data));
  const error = objectOf(body?.error);
  const inner = objectOf(objectOf(body?.response)?.error);
  const message = nonEmptyText(error?.message) ?? nonEmptyText(inner?.message) ?? "Request failed";
  const errorType = text(error?.type) ?? text(inner?.type);
  return errorType === undefined ? { type: "error", message } : { type: "error", message, errorType };
}

// The fields each kind of tool event always sets (taking their defaults when
// the event lacks them), then the decorations, which only an event that
// carries them changes. A call without an id cannot be told apart from any
// other and is left out.
export function toolPatch(status: string, body: Json): ToolPatch | null {
  const id = nonEmptyText(body.id);
  if (id === undefined) return null;
  const patch: ToolPatch = { id, status };
  // A completed or failed event without a name keeps the name the call
  // already has; a call first seen that way gets "" when it is merged.
  const name = text(body.name);
  if (name !== undefined || status === "running" || status === "suspended") patch.name = name ?? "";
  if (status === "running" || status === "suspended") patch.input = objectOf(body.input) ?? {};
  if (status === "completed") patch.output = body.output;
  if (status === "failed") patch.error = body.error;
  if (status === "suspended") {
    patch.target = text(body.target) ?? "approval";
    patch.targetAssetId = targetAddress(body);
  }
  const icon = text(body.icon);
  if (icon !== undefined) patch.icon = icon;
  const title = text(body.title);
  if (title !== undefined) patch.title = title;
  const effect = text(body.effect);
  if (effect !== undefined) patch.effect = effect;
  const parentId = text(body.parent_id);
  if (parentId !== undefined) patch.parentId = parentId;
  if (typeof body.duration_ms === "number") patch.durationMs = body.duration_ms;
  const preview = objectOf(body.preview) ?? objectOf(objectOf(objectOf(body.output)?.metadata)?.preview);
  if (preview !== undefined) patch.preview = preview;
  return patch;
}
