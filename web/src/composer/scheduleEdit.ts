import type { ScheduleSpec } from "../schedules/scheduleSpec";

// An existing schedule under edit in the composer.
export interface ScheduleEdit {
  jobId: string;
  title: string;
  prompt: string;
  schedule: ScheduleSpec;
}

export function sameEdit(a: ScheduleEdit | null | undefined, b: ScheduleEdit | null | undefined): boolean {
  if (!a || !b) return a === b || (!a && !b);
  return a.jobId === b.jobId && a.prompt === b.prompt && JSON.stringify(a.schedule) === JSON.stringify(b.schedule);
}
