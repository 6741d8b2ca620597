import type { Job } from "../state/model.ts";
import type { Store } from "../state/store.ts";

// What the framed job pages keep beside the store: the turns of each job, and
// for tests what the pages were asked and how they answer.

export interface Turn {
  role: "user" | "agent";
  text: string;
  files?: string[];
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
  turns: Map<string, Turn[]>;
}

const states = new WeakMap<Store, FramePages>();

export function framePages(store: Store): FramePages {
  let state = states.get(store);
  if (!state) {
    state = { ready: "now", loads: [], sends: [], turns: new Map() };
    states.set(store, state);
  }
  return state;
}

// A job that was never written to through a page shows its prompt and its
// latest reply.
export function turnsOf(store: Store, job: Job): Turn[] {
  const kept = framePages(store).turns.get(job.id);
  if (kept) return kept;
  const turns: Turn[] = [];
  if (job.prompt) turns.push({ role: "user", text: job.prompt });
  if (job.last_message) turns.push({ role: "agent", text: job.last_message });
  return turns;
}

// Bounded, so that a page left sending cannot grow the stand-in without end.
const MAX_RECORDED = 500;

export function record<T>(list: T[], item: T): void {
  list.push(item);
  if (list.length > MAX_RECORDED) list.splice(0, list.length - MAX_RECORDED);
}
