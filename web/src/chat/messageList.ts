import type { ChatEvent, ChatMessage, ChatPart, ToolCall, ToolPatch } from "./types";
import { isToolPart } from "./types";

// Merges a tool event's record into the call known so far: the keys the event
// carries replace (or, when undefined, remove) the old values.
// (Assigned, not spread: V8 spreads records of changing shape many times slower.)
export function mergeToolCall(old: ToolCall | undefined, patch: ToolPatch): ToolCall {
  const merged: Record<string, unknown> = Object.assign({} as Record<string, unknown>, old, patch);
  for (const key in patch) if (patch[key as keyof ToolPatch] === undefined) delete merged[key];
  merged.name ??= "";
  merged.input ??= {};
  return merged as unknown as ToolCall;
}

interface Place {
  message: number;
  part: number;
}

// The message list as events change it. Every change answers a new list in
// which only the changed messages are new records. Where each call sits is
// kept in an index, so finding it does not walk the whole list, and the
// events of one batch copy a changed message's parts once, at the batch's end.
export class MessageList {
  private list: ChatMessage[];
  private places: Map<string, Place> | null = null;

  constructor(list: ChatMessage[] = []) {
    this.list = list;
  }

  get messages(): ChatMessage[] {
    return this.list;
  }

  replace(list: ChatMessage[]): void {
    this.list = list;
    this.places = null;
  }

  // Applies the "text", "reasoning" and "tool" events of a batch for the
  // assistant message `targetId`; other events are the engine's business.
  apply(events: readonly ChatEvent[], targetId: string): ChatMessage[] {
    const places = this.index();
    let list = this.list;
    const drafts = new Map<number, PartsDraft>();
    const draft = (index: number): PartsDraft => {
      let found = drafts.get(index);
      if (!found) drafts.set(index, (found = new PartsDraft(list[index]!.parts)));
      return found;
    };
    let target = -1;
    const targetIndex = (): number => {
      if (target >= 0) return target;
      target = findTarget(list, targetId);
      if (target < 0) {
        list = [...list, { id: targetId, role: "assistant", parts: [] }];
        target = list.length - 1;
      }
      return target;
    };
    for (const event of events) {
      if (event.type === "text" || event.type === "reasoning") {
        const parts = draft(targetIndex());
        const lastAt = parts.length - 1;
        const last = parts.at(lastAt);
        if (last && last.type === event.type) parts.set(lastAt, { type: event.type, text: (last as { text: string }).text + event.delta });
        else parts.push({ type: event.type, text: event.delta });
      } else if (event.type === "tool") {
        const place = places.get(event.tool.id);
        if (place) {
          const parts = draft(place.message);
          const part = parts.at(place.part) as { type: "tool"; tool: ToolCall };
          parts.set(place.part, { type: "tool", tool: mergeToolCall(part.tool, event.tool) });
        } else {
          const at = targetIndex();
          const parts = draft(at);
          places.set(event.tool.id, { message: at, part: parts.length });
          parts.push({ type: "tool", tool: mergeToolCall(undefined, event.tool) });
        }
      }
    }
    if (drafts.size === 0) return this.list;
    if (list === this.list) list = list.slice();
    for (const [index, parts] of drafts) list[index] = { ...list[index]!, parts: parts.build() };
    this.list = list;
    return list;
  }

  // Changes every part of the call `id` through `change`.
  updateCall(id: string, change: (call: ToolCall) => ToolCall): ChatMessage[] {
    let changed = false;
    const list = this.list.map((message) => {
      if (!message.parts.some((part) => isToolPart(part) && part.tool.id === id)) return message;
      changed = true;
      const parts: ChatPart[] = message.parts.map((part) =>
        isToolPart(part) && part.tool.id === id ? { type: "tool", tool: change(part.tool) } : part,
      );
      return { ...message, parts };
    });
    if (changed) this.list = list;
    return this.list;
  }

  append(...messages: ChatMessage[]): ChatMessage[] {
    this.list = [...this.list, ...messages];
    return this.list;
  }

  findCall(id: string): ToolCall | undefined {
    const place = this.index().get(id);
    if (!place) return undefined;
    return (this.list[place.message]!.parts[place.part] as { tool: ToolCall }).tool;
  }

  private index(): Map<string, Place> {
    if (this.places) return this.places;
    const places = new Map<string, Place>();
    this.list.forEach((message, m) =>
      message.parts.forEach((part, p) => {
        if (isToolPart(part) && !places.has(part.tool.id)) places.set(part.tool.id, { message: m, part: p });
      }),
    );
    this.places = places;
    return places;
  }
}

// A message's parts as one batch changes them: the parts it had, never
// changed, with the replacements and the parts added beside them. They are
// made into one array of the final length when the batch ends; a copy taken
// at the first change would be copied again by the first push that outgrew it.
class PartsDraft {
  private readonly replaced = new Map<number, ChatPart>();
  private readonly added: ChatPart[] = [];

  constructor(private readonly base: readonly ChatPart[]) {}

  get length(): number {
    return this.base.length + this.added.length;
  }

  at(index: number): ChatPart | undefined {
    if (index >= this.base.length) return this.added[index - this.base.length];
    return this.replaced.get(index) ?? this.base[index];
  }

  set(index: number, part: ChatPart): void {
    if (index >= this.base.length) this.added[index - this.base.length] = part;
    else this.replaced.set(index, part);
  }

  push(part: ChatPart): void {
    this.added.push(part);
  }

  build(): ChatPart[] {
    const parts = this.base.concat(this.added);
    for (const [index, part] of this.replaced) parts[index] = part;
    return parts;
  }
}

// The assistant message with that id, else the last assistant message.
function findTarget(list: readonly ChatMessage[], targetId: string): number {
  let lastAssistant = -1;
  for (let i = list.length - 1; i >= 0; i--) {
    const message = list[i]!;
    if (message.role !== "assistant") continue;
    if (message.id === targetId) return i;
    if (lastAssistant < 0) lastAssistant = i;
  }
  return lastAssistant;
}
