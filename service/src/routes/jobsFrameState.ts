import type { Store } from "../state/store.ts";
import type { ChatJob } from "../chat/job.ts";

// What the framed job pages keep beside the store: for tests, what the pages
// were asked and how they answer.

// One step the agent took, as the page shows it; a pending step waits for
// the user's approval.
export interface TurnStep {
  id: string;
  title: string;
  state: "done" | "pending" | "rejected" | "failed" | "running";
}

export interface Turn {
  role: "user" | "agent";
  text: string;
  files?: { name: string; url: string }[];
  steps?: TurnStep[];
}

export type ReadyMode = "now" | "twice" | "after-load" | "never";

export interface FrameSend {
  page: "v2-job" | "v2-chat";
  id: string;
  text: string;
  files: string[];
  agent_id?: string;
  anchors?: unknown[];
}

export interface FramePages {
  ready: ReadyMode;
  loads: { page: string; id: string }[];
  sends: FrameSend[];
}

const states = new WeakMap<Store, FramePages>();

export function framePages(store: Store): FramePages {
  let state = states.get(store);
  if (!state) {
    state = { ready: "now", loads: [], sends: [] };
    states.set(store, state);
  }
  return state;
}

const STEP_STATES: Record<string, TurnStep["state"]> = {
  completed: "done",
  suspended: "pending",
  rejected: "rejected",
  failed: "failed",
  running: "running",
};

// The page's turns are the job's messages: text, the files sent with them
// and the steps the agent took. A step for this computer is the chat
// panel's to run, so the page shows it but offers no approval.
export function turnsOf(conversation: ChatJob): Turn[] {
  const turns: Turn[] = [];
  for (const message of conversation.transcript.messages) {
    const turn: Turn = { role: message.role === "user" ? "user" : "agent", text: "" };
    const files: { name: string; url: string }[] = [];
    const steps: TurnStep[] = [];
    for (const part of message.parts) {
      if (part.type === "text") turn.text += part.text;
      else if (part.type === "file") files.push({ name: fileName(part.url), url: part.url });
      else if (part.type === "tool") {
        const state = STEP_STATES[part.tool.status] ?? "done";
        const pending = state === "pending" && part.tool.target === "client" ? "running" : state;
        steps.push({ id: part.tool.id, title: typeof part.tool.title === "string" ? part.tool.title : part.tool.name, state: pending });
      }
    }
    turn.text = turn.text.trim();
    if (files.length > 0) turn.files = files;
    if (steps.length > 0) turn.steps = steps;
    if (turn.text !== "" || files.length > 0 || steps.length > 0) turns.push(turn);
  }
  return turns;
}

// The name a file address ends in, as the user knows the file.
function fileName(url: string): string {
  try {
    const last = new URL(url).pathname.split("/").filter((s) => s !== "").pop();
    return last ? decodeURIComponent(last) : url;
  } catch {
    return url.split("/").pop() || url;
  }
}

// Bounded, so that a page left sending cannot grow the stand-in without end.
const MAX_RECORDED = 500;

export function record<T>(list: T[], item: T): void {
  list.push(item);
  if (list.length > MAX_RECORDED) list.splice(0, list.length - MAX_RECORDED);
}
