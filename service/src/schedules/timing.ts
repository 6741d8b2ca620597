// When a schedule runs next, and how it reads. Intervals are exact; of crons
// the stand-in understands "minute hour * * *" and "minute hour * * weekday"
// in UTC (a "TZ=" prefix is read past) and runs anything else daily.

export interface Timing {
  cron?: string | null;
  interval_seconds?: number | null;
}

const DAY_MS = 86_400_000;

function cronFields(cron: string): string[] {
  return cron.trim().replace(/^TZ=\S+\s+/, "").split(/\s+/);
}

export function nextRunAfter(timing: Timing, after: number): number {
  if (typeof timing.interval_seconds === "number" && timing.interval_seconds > 0) return after + timing.interval_seconds * 1000;
  const [minute, hour, dayOfMonth, month, weekday] = cronFields(timing.cron ?? "");
  const m = Number(minute);
  const h = Number(hour);
  if (!Number.isInteger(m) || !Number.isInteger(h) || dayOfMonth !== "*" || month !== "*") return after + DAY_MS;
  const day = weekday === "*" ? null : Number(weekday);
  const candidate = new Date(after);
  candidate.setUTCHours(h, m, 0, 0);
  while (candidate.getTime() <= after || (day !== null && candidate.getUTCDay() !== day)) {
    candidate.setTime(candidate.getTime() + DAY_MS);
  }
  return candidate.getTime();
}

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

function clock(h: number, m: number): string {
  const suffix = h < 12 ? "AM" : "PM";
  const hour = h % 12 === 0 ? 12 : h % 12;
  return m === 0 ? `${hour} ${suffix}` : `${hour}:${String(m).padStart(2, "0")} ${suffix}`;
}

export function timingSummary(timing: Timing): string {
  const s = timing.interval_seconds;
  if (typeof s === "number" && s > 0) {
    if (s < 3600) return `Every ${Math.round(s / 60)} min`;
    if (s < 86_400) return `Every ${Math.round(s / 3600)} ${Math.round(s / 3600) === 1 ? "hour" : "hours"}`;
    return `Every ${Math.round(s / 86_400)} ${Math.round(s / 86_400) === 1 ? "day" : "days"}`;
  }
  if (!timing.cron) return "Scheduled";
  const [minute, hour, dayOfMonth, , weekday] = cronFields(timing.cron);
  const m = Number(minute);
  const h = Number(hour);
  if (Number.isInteger(m) && Number.isInteger(h) && dayOfMonth === "*") {
    if (weekday === "*") return `Daily at ${clock(h, m)}`;
    const day = Number(weekday);
    if (Number.isInteger(day) && WEEKDAYS[day]) return `${WEEKDAYS[day]} at ${clock(h, m)}`;
  }
  return timing.cron;
}
