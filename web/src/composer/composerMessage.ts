import type { ScheduleSpec } from "../schedules/scheduleSpec";

// What the composer hands its owner when the user sends.
export interface ComposerMessage {
  message: string;
  file_urls: string[];
  agent_id?: string;
  schedule?: ScheduleSpec;
}
