// The job's messages as its snapshots show them, built from the same events
// the streams carry, so a snapshot at sequence N and the events after N
// together make up the whole conversation.

export interface ToolRecord {
  id: string;
  name: string;
  status: string;
  input: Record<string, unknown>;
  [key: string]: unknown;
}

export type Part =
  | { type: "text"; text: string }
  | { type: "reasoning"; text: string }
  | { type: "tool"; tool: ToolRecord }
  | { type: "file"; url: string };

export interface Message {
  id: string;
  role: "user" | "assistant";
  parts: Part[];
  createdAt: string;
}

const TOOL_STATUS: Record<string, string> = {
  "quenro.tool_started": "running",
  "quenro.tool_completed": "completed",
  "quenro.tool_failed": "failed",
  "quenro.tool_suspended": "suspended",
};

const DECORATIONS: Record<string, string> = {
  icon: "icon",
  title: "title",
  effect: "effect",
  parent_id: "parentId",
  duration_ms: "durationMs",
  preview: "preview",
  target: "target",
  targetAssetId: "targetAssetId",
  // Kept as the event spelled it: a snapshot may name the address either way.
  target_asset_id: "target_asset_id",
};

export class Transcript {
  readonly messages: Message[] = [];

  addUser(id: string, text: string, files: string[] = []): void {
    const parts: Part[] = text === "" ? [] : [{ type: "text", text }];
    for (const url of files) parts.push({ type: "file", url });
    this.messages.push({ id, role: "user", parts, createdAt: new Date().toISOString() });
  }

  // A finished message as it stands, for conversations that were not streamed.
  addWhole(message: Message): void {
    this.messages.push(message);
  }

  // The text of the latest assistant message that has any.
  lastReply(): string | null {
    for (let i = this.messages.length - 1; i >= 0; i--) {
      const message = this.messages[i]!;
      if (message.role !== "assistant") continue;
      const text = message.parts.map((p) => (p.type === "text" ? p.text : "")).join("").trim();
      if (text !== "") return text;
    }
    return null;
  }

  addAssistant(id: string): void {
    this.messages.push({ id, role: "assistant", parts: [], createdAt: new Date().toISOString() });
  }

  // Applies one streamed event to the assistant message `messageId`.
  apply(messageId: string, name: string | null, data: Record<string, unknown>): void {
    const message = this.messages.find((m) => m.id === messageId);
    if (!message) return;
    if (name === null) {
      // A block without a name carries its text in the chat-completion form.
      const content = (data.choices as { delta?: { content?: unknown } }[] | undefined)?.[0]?.delta?.content;
      if (typeof content === "string") this.apply(messageId, "response.output_text.delta", { delta: content });
      return;
    }
    if (name === "response.output_text.delta" || name === "quenro.reasoning") {
      const type = name === "quenro.reasoning" ? "reasoning" : "text";
      const last = message.parts.at(-1);
      if (last && last.type === type) last.text += String(data.delta);
      else message.parts.push({ type, text: String(data.delta) });
      return;
    }
    const status = TOOL_STATUS[name];
    if (status === undefined) return;
    const call = this.findCall(String(data.id));
    const record: ToolRecord = call ?? { id: String(data.id), name: "", status, input: {} };
    record.status = status;
    if (typeof data.name === "string") record.name = data.name;
    if (data.input !== undefined) record.input = data.input as Record<string, unknown>;
    if (status === "completed") record.output = data.output;
    if (status === "failed") record.error = data.error;
    for (const [from, to] of Object.entries(DECORATIONS)) if (data[from] !== undefined) record[to] = data[from];
    if (!call) message.parts.push({ type: "tool", tool: record });
  }

  findCall(id: string): ToolRecord | undefined {
    for (const message of this.messages) {
      for (const part of message.parts) if (part.type === "tool" && part.tool.id === id) return part.tool;
    }
    return undefined;
  }
}
