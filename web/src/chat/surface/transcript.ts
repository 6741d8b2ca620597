import { isToolPart, type ChatMessage, type ToolCall } from "../types";
import { dayLabel, localDayKey, messageTime } from "./dayLabel";
import { TEXT_SLICE } from "./textSlices";

export type TranscriptEntry =
  | { kind: "divider"; key: string; label: string }
  | { kind: "message"; key: string; message: ChatMessage; streaming: boolean }
  | { kind: "activity"; key: string; messages: ChatMessage[]; streaming: boolean };

// More top-level calls than this in one message, or in a run of them, are
// folded into one activity block.
export const FOLD_OVER = 5;

export function isToolOnly(message: ChatMessage): boolean {
  return message.role === "assistant" && message.parts.length > 0 && message.parts.every(isToolPart);
}

export function callsOf(message: ChatMessage): ToolCall[] {
  const calls: ToolCall[] = [];
  for (const part of message.parts) if (isToolPart(part)) calls.push(part.tool);
  return calls;
}

// The transcript's entries, made anew from the messages at every change.
// Keys are message ids (a fold's: its first and last), so an entry that did
// not change keeps its view state across updates.
export function buildTranscript(messages: readonly ChatMessage[], isStreaming: boolean, now: Date = new Date()): TranscriptEntry[] {
  const entries: TranscriptEntry[] = [];
  let lastDay: number | null = null;
  const divide = (message: ChatMessage) => {
    const time = messageTime(message.createdAt);
    if (time === null) return;
    const day = localDayKey(time);
    if (day === lastDay) return;
    lastDay = day;
    entries.push({ kind: "divider", key: `day-${message.id}`, label: dayLabel(time, now) });
  };
  const lastIndex = messages.length - 1;
  let i = 0;
  while (i < messages.length) {
    const message = messages[i]!;
    if (isToolOnly(message)) {
      let end = i;
      let topLevel = 0;
      while (end < messages.length && isToolOnly(messages[end]!)) {
        topLevel += callsOf(messages[end]!).filter((call) => call.parentId === undefined).length;
        end++;
      }
      if (end - i > 1 || topLevel > FOLD_OVER) {
        const run = messages.slice(i, end);
        run.forEach(divide);
        entries.push({
          kind: "activity",
          key: `fold-${run[0]!.id}-${run[run.length - 1]!.id}`,
          messages: run,
          streaming: isStreaming && end - 1 === lastIndex,
        });
        i = end;
        continue;
      }
    }
    divide(message);
    entries.push({ kind: "message", key: message.id, message, streaming: isStreaming && i === lastIndex && message.role === "assistant" });
    i++;
  }
  return entries;
}

// The row that shows the agent is at work: none while a call of the last
// message runs or waits (that call shows it), "thinking…" before anything
// arrived, "working…" after.
export function runningRowText(messages: readonly ChatMessage[], isStreaming: boolean): string | null {
  if (!isStreaming) return null;
  const last = messages[messages.length - 1];
  if (last?.parts.some((part) => isToolPart(part) && (part.tool.status === "running" || part.tool.status === "suspended"))) return null;
  return last === undefined || last.parts.length === 0 ? "thinking…" : "working…";
}

// The text a message's copy button copies.
export function copyTextOf(message: ChatMessage): string {
  return message.parts
    .filter((part): part is { type: "text"; text: string } => part.type === "text" && typeof (part as { text?: unknown }).text === "string")
    .map((part) => part.text)
    .join("\n")
    .trim();
}

const earlier = (count: number, noun: string, of: string) =>
  `${count.toLocaleString("en-US")} earlier ${noun}${count === 1 ? "" : "s"} of this ${of} ${count === 1 ? "was" : "were"} not loaded.`;

// What a snapshot held before what was kept, said above the transcript
// ("4,991 earlier messages of this job were not loaded.") and above a
// message cut short.
export function earlierMessagesText(messages: readonly ChatMessage[]): string | null {
  const count = messages[0]?.leftOut?.messages ?? 0;
  return count > 0 ? earlier(count, "message", "job") : null;
}

export function earlierPartsText(message: ChatMessage): string | null {
  const count = message.leftOut?.parts ?? 0;
  return count > 0 ? earlier(count, "part", "message") : null;
}

// What drawing the newest messages may cost at first, and each press on
// "earlier messages" more: counted in characters of text (a long text
// costs only its first slice), as much again for every message, and a
// little for every other part, of which a message draws only a few before
// it folds them. Measured in Chromium, a budget takes about 100 ms to draw.
export const DRAW_BUDGET = 100_000;
const MESSAGE_COST = 1_000;
const PIECE_COST = 200;
const PIECES_DRAWN = 12;

function drawCost(message: ChatMessage): number {
  let cost = MESSAGE_COST;
  let pieces = 0;
  for (const part of message.parts) {
    const text = (part as { text?: unknown }).text;
    if ((part.type === "text" || part.type === "reasoning") && typeof text === "string") cost += Math.min(text.length, TEXT_SLICE);
    else if (pieces++ < PIECES_DRAWN) cost += PIECE_COST;
  }
  return cost;
}

// Where drawing begins: the newest messages that fit the budget, the last
// one always.
export function firstDrawn(messages: readonly ChatMessage[], budget: number): number {
  let spent = 0;
  for (let i = messages.length - 1; i >= 0; i--) {
    spent += drawCost(messages[i]!);
    if (spent > budget && i < messages.length - 1) return i + 1;
  }
  return 0;
}
