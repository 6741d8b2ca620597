import type { Job } from "../state/model.ts";
import type { Actor, Store } from "../state/store.ts";
import { isSession } from "../routes/jobsFilters.ts";
import type { ChatJob } from "./job.ts";
import type { ChatJobs } from "./jobs.ts";
import { newId } from "./job.ts";

// A job of a scene and its conversation are one job: the conversation (a
// chat job under the same id) holds its messages, and the scene's record
// follows what the conversation does, so a card counts the messages the job
// page shows and says "Review" while a step waits for approval.

const STATUS: Record<ChatJob["status"], { status: string; run_status: string | null }> = {
  running: { status: "running", run_status: "running" },
  waiting: { status: "awaiting_approval", run_status: "awaiting_approval" },
  completed: { status: "completed", run_status: null },
  failed: { status: "failed", run_status: null },
};

// The conversation of a scene's job; one that has none yet (a scheduled run,
// a job from before) starts from its prompt and its latest reply.
export function conversationOf(store: Store, chat: ChatJobs, sceneId: string, job: Job): ChatJob {
  const known = chat.get(job.id);
  if (known) return known;
  const conversation = chat.createFor(job.id, sceneId, starterOf(store, sceneId, job));
  const at = job.updated_at;
  if (job.prompt) conversation.transcript.addWhole({ id: newId("msg"), role: "user", parts: [{ type: "text", text: job.prompt }], createdAt: job.created_at });
  if (job.last_message) conversation.transcript.addWhole({ id: newId("msg"), role: "assistant", parts: [{ type: "text", text: job.last_message }], createdAt: at });
  conversation.status = job.status === "failed" ? "failed" : "completed";
  follow(store, conversation);
  return conversation;
}

// From now on every response of the conversation that ends updates the
// scene's job and tells the scene's followers.
export function follow(store: Store, conversation: ChatJob): void {
  conversation.onSettled = (settled) => {
    const found = store.findJob(settled.id);
    if (!found) return;
    const { job, sceneId } = found;
    Object.assign(job, STATUS[settled.status], { updated_at: new Date().toISOString() });
    countMessages(job, settled);
    const agent: Actor = { type: "agent", name: job.agent_name ?? "Agent", id: `agt_${(job.agent_name ?? "agent").toLowerCase()}` };
    store.commit(sceneId, { jobs: true }, `${job.title ?? job.id}: ${settled.status === "waiting" ? "waiting for approval" : settled.status}`, agent);
  };
}

// A job's count and latest reply are its conversation's; a session counts
// its calls instead, which stay as they are.
export function countMessages(job: Job, conversation: ChatJob): void {
  if (!isSession(job)) job.message_count = conversation.transcript.messages.length;
  job.last_message = conversation.transcript.lastReply() ?? job.last_message;
}

// The person who started the job, found among the world's members by name;
// a job nobody started (a scheduled run) belongs to the world's owner.
export function starterOf(store: Store, sceneId: string, job: Job): string {
  const world = store.worldOf(store.node(sceneId)!);
  const members = store.members(world.id);
  const member = members.find((m) => m.name === job.user_name) ?? members.find((m) => m.role === "owner");
  return (member?.email && store.userByEmail(member.email)?.id) || "";
}
