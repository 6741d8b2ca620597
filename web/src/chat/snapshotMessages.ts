import type { ChatMessage } from "./types";

// The messages of a job snapshot in the shape the list needs: entries that
// are not messages are left out and parts are always a list, so a damaged
// snapshot shows less instead of breaking the chat.
export function snapshotMessages(raw: readonly unknown[]): ChatMessage[] {
  const messages: ChatMessage[] = [];
  for (const entry of raw) {
    if (typeof entry !== "object" || entry === null) continue;
    const message = entry as Partial<ChatMessage>;
    if (typeof message.id !== "string" || (message.role !== "user" && message.role !== "assistant")) continue;
    const parts = Array.isArray(message.parts)
      ? message.parts.filter((part) => typeof part === "object" && part !== null && typeof part.type === "string")
      : [];
    messages.push(parts === message.parts ? (message as ChatMessage) : { ...(message as ChatMessage), parts });
  }
  return messages;
}
