import type { FrameState, PendingJob } from "./useJobFrame";

export interface ComposerBinding {
  scope: string | null;
  // A fresh blank chat takes the focus.
  focusKey: number | null;
}

export function draftScopeOf(frame: FrameState | null, jobId: string | null, pending: PendingJob | null, sceneId: string | null): ComposerBinding {
  return {
    scope: jobDraftScope(jobId, !!pending, sceneId),
    focusKey: frame && !frame.jobId && frame.pending && frame.pending.message.trim() === "" ? frame.sequence : null,
  };
}

// A new chat that became a job keeps what the user was writing; any other
// change of scope leaves each text where it was typed, so a job's unsent
// follow-up stays that job's draft when the user starts a new chat.
export function carriesDraft(from: string | null, to: string | null): boolean {
  return !!from?.startsWith("job-pending:") && !!to?.startsWith("job:");
}

// Where the sheet's composer keeps its draft: per job, or per scene while the
// job is still a new chat.
export function jobDraftScope(jobId: string | null, hasPending: boolean, sceneId: string | null): string | null {
  if (jobId) return `job:${jobId}`;
  if (hasPending && sceneId) return `job-pending:${sceneId}`;
  return null;
}
