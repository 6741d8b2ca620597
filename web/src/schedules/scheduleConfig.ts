import { cronFields, cronTimezone, isDigits, stripTimezone, type CronFields } from "./cron";
import {
  DEFAULT_SCHEDULE_CONFIG,
  LAST_PICKER_DAY_OF_MONTH,
  type PickerPreset,
  type ScheduleConfig,
  type ScheduleSpec,
} from "./scheduleSpec";

export function localTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

// The picker's schedule for a preset; "now" is no schedule at all.
export function scheduleFromConfig(config: ScheduleConfig, preset: PickerPreset = config.preset): ScheduleSpec | null {
  const prefix = `TZ=${config.timezone ?? localTimeZone()} `;
  const { minute, hour } = config;
  switch (preset) {
    case "now":
      return null;
    case "interval":
      return { interval_seconds: config.intervalSeconds };
    case "daily":
      return { cron: `${prefix}${minute} ${hour} * * *` };
    case "weekly":
      return { cron: `${prefix}${minute} ${hour} * * ${config.weekday}` };
    case "monthly":
      return { cron: `${prefix}${minute} ${hour} ${config.dayOfMonth} * *` };
    case "custom": {
      const typed = config.customCron;
      // A cron typed fresh goes out as typed; an edited one keeps its zone.
      if (config.timezone !== null && !typed.trim().startsWith("TZ=")) return { cron: `${prefix}${typed.trim()}` };
      return { cron: typed };
    }
  }
}

// The picker's state for an existing schedule. A preset is chosen only when
// it writes back exactly the cron it was read from; anything else (a range
// such as "1-5", a list, a step, a month, a day out of the picker's range)
// opens as a custom cron, so opening and closing the picker never changes
// when a schedule runs.
export function configFromSchedule(spec: ScheduleSpec): ScheduleConfig {
  const config: ScheduleConfig = { ...DEFAULT_SCHEDULE_CONFIG };
  if (typeof spec.interval_seconds === "number") return { ...config, preset: "interval", intervalSeconds: spec.interval_seconds };
  if (spec.cron === undefined) return config;
  config.timezone = cronTimezone(spec.cron);
  config.customCron = stripTimezone(spec.cron);
  const fields = cronFields(config.customCron);
  const preset = fields ? presetFor(fields) : null;
  if (!fields || !preset) return { ...config, preset: "custom" };
  return {
    ...config,
    preset,
    hour: Number(fields.hour),
    minute: Number(fields.minute),
    weekday: preset === "weekly" ? Number(fields.dayOfWeek) : config.weekday,
    dayOfMonth: preset === "monthly" ? Number(fields.dayOfMonth) : config.dayOfMonth,
  };
}

function presetFor(f: CronFields): "daily" | "weekly" | "monthly" | null {
  if (f.month !== "*" || !inRange(f.minute, 0, 59) || !inRange(f.hour, 0, 23)) return null;
  if (f.dayOfWeek !== "*") return f.dayOfMonth === "*" && inRange(f.dayOfWeek, 0, 6) ? "weekly" : null;
  if (f.dayOfMonth !== "*") return inRange(f.dayOfMonth, 1, LAST_PICKER_DAY_OF_MONTH) ? "monthly" : null;
  return "daily";
}

function inRange(field: string, low: number, high: number): boolean {
  return isDigits(field) && Number(field) >= low && Number(field) <= high;
}
