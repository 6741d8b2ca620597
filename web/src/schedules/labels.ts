import { cronFields, isDigits, isStep, stripTimezone } from "./cron";
import { WEEKDAY_SHORT_NAMES, type ScheduleSpec } from "./scheduleSpec";

export function formatClock(hour: number, minute: number): string {
  const suffix = hour < 12 ? "AM" : "PM";
  const shown = hour === 0 ? 12 : hour > 12 ? hour - 12 : hour;
  return minute === 0 ? `${shown} ${suffix}` : `${shown}:${String(minute).padStart(2, "0")} ${suffix}`;
}

export function ordinalDay(day: number): string {
  if (day === 1 || day === 21 || day === 31) return `${day}st`;
  if (day === 2 || day === 22) return `${day}nd`;
  if (day === 3 || day === 23) return `${day}rd`;
  return `${day}th`;
}

function plural(count: number, unit: string): string {
  return `${count} ${unit}${count === 1 ? "" : "s"}`;
}

// The long label: picker preview and schedule descriptions.
export function scheduleLabel(spec: ScheduleSpec): string {
  const seconds = spec.interval_seconds;
  if (typeof seconds === "number") {
    if (seconds < 3600) return `Every ${Math.round(seconds / 60)} min`;
    if (seconds < 86400) return `Every ${plural(Math.round(seconds / 3600), "hour")}`;
    return `Every ${plural(Math.round(seconds / 86400), "day")}`;
  }
  if (!spec.cron) return "Scheduled";
  const stripped = stripTimezone(spec.cron);
  const f = cronFields(stripped);
  if (!f) return spec.cron;
  const { minute, hour, dayOfMonth: dom, dayOfWeek: dow } = f;
  const restAny = hour === "*" && dom === "*" && dow === "*";
  if (isStep(minute) && restAny) return `Every ${minute.slice(2)} min`;
  if (minute === "0" && restAny) return "Hourly";
  if (minute === "0" && isStep(hour) && dom === "*" && dow === "*") return `Every ${plural(Number(hour.slice(2)), "hour")}`;
  if (isDigits(minute) && isDigits(hour)) {
    const clock = formatClock(Number(hour), Number(minute));
    if (dom === "*" && dow === "*") return `Daily at ${clock}`;
    if (dom === "*") {
      if (dow === "1-5") return `Weekdays at ${clock}`;
      if (dow === "0,6" || dow === "6,0") return `Weekends at ${clock}`;
      if (isDigits(dow)) return `${WEEKDAY_SHORT_NAMES[Number(dow)] ?? dow} at ${clock}`;
    }
    if (isDigits(dom) && dow === "*") return `Monthly on the ${ordinalDay(Number(dom))} at ${clock}`;
  }
  return stripped;
}

// The short label on the composer's schedule chip.
export function scheduleChipLabel(spec: ScheduleSpec): string {
  const seconds = spec.interval_seconds;
  if (typeof seconds === "number") {
    if (seconds < 3600) return `Every ${Math.round(seconds / 60)}m`;
    if (seconds < 86400) return `Every ${Math.round(seconds / 3600)}h`;
    return `Every ${Math.round(seconds / 86400)}d`;
  }
  if (!spec.cron) return "Scheduled";
  const f = cronFields(stripTimezone(spec.cron));
  if (!f) return "Cron";
  if (isDigits(f.dayOfWeek)) return WEEKDAY_SHORT_NAMES[Number(f.dayOfWeek)] ?? "Weekly";
  if (f.dayOfMonth !== "*") return `Day ${f.dayOfMonth}`;
  if (f.hour !== "*") return "Daily";
  return "Cron";
}
