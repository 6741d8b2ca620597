// The messages the sheet and the service's job page exchange. Anything that
// is not one of these shapes is ignored.

export const FRAME_READY = "quenro:ready";
export const FRAME_JOB_CREATED = "quenro:jobCreated";
export const FRAME_SEND = "quenro:send";
export const FRAME_SCROLL_TO_BOTTOM = "quenro:scrollToBottom";

// After each load the page is asked to scroll to its end at once and again
// as late content settles.
export const SCROLL_REQUEST_DELAYS_MS = [0, 120, 400, 1000] as const;

export type FrameEvent = { type: "ready" } | { type: "jobCreated"; jobId: string };

export function readFrameMessage(data: unknown): FrameEvent | null {
  if (typeof data !== "object" || data === null) return null;
  const { type, jobId } = data as Record<string, unknown>;
  if (type === FRAME_READY) return { type: "ready" };
  if (type === FRAME_JOB_CREATED && typeof jobId === "string") return { type: "jobCreated", jobId };
  return null;
}

export interface SendMessage {
  type: typeof FRAME_SEND;
  text: string;
  files: string[];
  agent_id?: string;
  anchors?: unknown[];
}

export interface Outgoing {
  message: string;
  file_urls?: readonly string[];
  agent_id?: string | null;
  anchors?: readonly unknown[] | null;
}

export function sendMessage({ message, file_urls, agent_id, anchors }: Outgoing): SendMessage {
  const out: SendMessage = { type: FRAME_SEND, text: message, files: [...(file_urls ?? [])] };
  if (agent_id) out.agent_id = agent_id;
  if (anchors && anchors.length > 0) out.anchors = [...anchors];
  return out;
}

// A new chat opened without words or files (the "New job" button) has
// nothing to hand over.
export function hasContent({ message, file_urls }: Outgoing): boolean {
  return message.trim() !== "" || (file_urls?.length ?? 0) > 0;
}
