import type { ScheduleSpec } from "./scheduleSpec";

const FALLBACK_CRON = "0 9 * * *";
const MINUTE = 60;
const HOUR = 3600;
const DAY = 86400;

// The cron a timer needs for an interval, or null when no cron runs at
// exactly that rhythm (90 seconds, 25 hours, 32 days).
export function cronForInterval(seconds: number): string | null {
  if (!Number.isFinite(seconds) || seconds <= 0) return null;
  if (seconds % DAY === 0 && seconds <= 31 * DAY) return `0 0 */${seconds / DAY} * *`;
  if (seconds % HOUR === 0 && seconds <= 23 * HOUR) return `0 */${seconds / HOUR} * * *`;
  if (seconds % MINUTE === 0 && seconds <= 59 * MINUTE) return `*/${seconds / MINUTE} * * * *`;
  return null;
}

export function intervalToCron(seconds: number | undefined): string {
  return cronForInterval(seconds ?? Number.NaN) ?? FALLBACK_CRON;
}

export interface RunSchedule {
  cron?: string;
  interval_seconds?: number;
  anchors?: ScheduleSpec["anchors"];
  run_as?: string;
}

export interface SubscriptionBody {
  stream: string;
  run: { prompt: string; schedule?: RunSchedule };
  enabled: boolean;
}

export function runSchedule(spec: ScheduleSpec): RunSchedule | undefined {
  const schedule: RunSchedule = {};
  if (typeof spec.cron === "string" && spec.cron.trim() !== "") schedule.cron = spec.cron.trim();
  if (typeof spec.interval_seconds === "number") schedule.interval_seconds = spec.interval_seconds;
  if (Array.isArray(spec.anchors) && spec.anchors.length > 0) schedule.anchors = spec.anchors;
  if (spec.run_as !== undefined) schedule.run_as = spec.run_as;
  return Object.keys(schedule).length > 0 ? schedule : undefined;
}

export function subscriptionFromSchedule(prompt: string, spec: ScheduleSpec): SubscriptionBody {
  const cron = spec.cron ? spec.cron : intervalToCron(spec.interval_seconds);
  const schedule = runSchedule(spec);
  return {
    stream: `timer:${cron}`,
    run: schedule ? { prompt, schedule } : { prompt },
    enabled: spec.enabled !== false,
  };
}
