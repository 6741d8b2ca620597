import type { Job } from "../state/model.ts";

// The job list's filters and the scene's job counts come from the same
// rules, so a count always matches the list it labels.

export const jobListFilters = ["open", "done", "sessions", "archived"] as const;
export type JobListFilter = (typeof jobListFilters)[number];

const FINISHED = new Set(["completed", "failed", "cancelled", "done", "succeeded"]);

export function isFinished(job: Job): boolean {
  return FINISHED.has(job.status);
}

export function isSession(job: Job): boolean {
  return job.origin === "mcp" || job.origin === "system";
}

export function jobMatches(job: Job, filter: JobListFilter): boolean {
  if (job.schedule) return false;
  if (filter === "archived") return job.archived === true;
  if (job.archived) return false;
  if (filter === "sessions") return isSession(job);
  if (isSession(job)) return false;
  return filter === "done" ? isFinished(job) : !isFinished(job);
}

export function jobCounts(jobs: Job[]) {
  const count = (filter: JobListFilter) => jobs.filter((j) => jobMatches(j, filter)).length;
  return {
    open: count("open"),
    done: count("done"),
    blocked: jobs.filter((j) => !j.schedule && !j.archived && j.run_status === "awaiting_approval").length,
    activity: count("sessions"),
    archived: count("archived"),
  };
}
