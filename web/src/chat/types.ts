// The conversation as the engine holds it and the service's snapshots report it.

export interface ToolCall {
  id: string;
  name: string;
  input: Record<string, unknown>;
  status: string;
  output?: unknown;
  error?: unknown;
  target?: string;
  // The computer the call is meant for; "" when the service named one in a
  // form that is no computer's id (see toolAddress).
  targetAssetId?: string;
  icon?: string;
  title?: string;
  effect?: string;
  parentId?: string;
  durationMs?: number;
  preview?: Record<string, unknown>;
  // Set here, never by the service: the last attempt to hand this call's
  // result or rejection back failed, and the call can be answered again.
  deliveryError?: string;
}

export type ChatPart =
  | { type: "text"; text: string }
  | { type: "reasoning"; text: string }
  | { type: "tool"; tool: ToolCall }
  | { type: "file"; url?: unknown }
  | { type: "asset_selection"; assets?: unknown; title?: unknown }
  | { type: string; [key: string]: unknown };

export interface ChatMessage {
  id: string;
  role: "user" | "assistant";
  parts: ChatPart[];
  createdAt?: string;
  // Set here, never by the service: what a snapshot held before the part of
  // it this client keeps (see snapshotMessages): the earlier parts of this
  // message, and, on the first message, the earlier messages of the job.
  leftOut?: { parts: number; messages: number };
}

// A tool event's record: a key that is present replaces the earlier value,
// and present with the value undefined removes it.
export type ToolPatch = { id: string } & { [K in keyof ToolCall]?: ToolCall[K] | undefined };

export type ChatEvent =
  | { type: "response_id"; id: string }
  | { type: "text"; delta: string }
  | { type: "reasoning"; delta: string }
  | { type: "tool"; tool: ToolPatch }
  | { type: "error"; message: string; errorType?: string };

export interface JobSnapshot {
  messages?: unknown;
  stateHash?: unknown;
  activeResponseId?: unknown;
  resumeResponseId?: unknown;
  eventSeq?: unknown;
  status?: unknown;
}

export function isToolPart(part: ChatPart): part is { type: "tool"; tool: ToolCall } {
  return part.type === "tool" && typeof (part as { tool?: unknown }).tool === "object" && (part as { tool?: unknown }).tool !== null;
}
