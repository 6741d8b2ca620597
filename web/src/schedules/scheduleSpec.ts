import type { Anchor } from "./anchor";

// A schedule as the composer holds it, the picker edits it and a schedule
// asset's fields carry it. The picker sets only one of `cron` and
// `interval_seconds`.
export interface ScheduleSpec {
  cron?: string;
  interval_seconds?: number;
  enabled?: boolean;
  anchors?: Anchor[];
  run_as?: string;
}

export type SchedulePreset = "interval" | "daily" | "weekly" | "monthly" | "custom";
export type PickerPreset = SchedulePreset | "now";

// The picker's working state.
export interface ScheduleConfig {
  preset: SchedulePreset;
  intervalSeconds: number;
  hour: number;
  minute: number;
  weekday: number;
  dayOfMonth: number;
  customCron: string;
  timezone: string | null;
}

export const DEFAULT_SCHEDULE_CONFIG: Readonly<ScheduleConfig> = {
  preset: "daily",
  intervalSeconds: 3600,
  hour: 9,
  minute: 0,
  weekday: 1,
  dayOfMonth: 1,
  customCron: "0 9 * * *",
  timezone: null,
};

export const schedulePresets: readonly { id: PickerPreset; label: string }[] = [
  { id: "now", label: "Now" },
  { id: "interval", label: "Interval" },
  { id: "daily", label: "Every day" },
  { id: "weekly", label: "Every week" },
  { id: "monthly", label: "Every month" },
  { id: "custom", label: "Custom cron" },
];

export const intervalChoices: readonly { seconds: number; label: string }[] = [
  { seconds: 60, label: "1 minute" },
  { seconds: 120, label: "2 minutes" },
  { seconds: 300, label: "5 minutes" },
  { seconds: 600, label: "10 minutes" },
  { seconds: 900, label: "15 minutes" },
  { seconds: 1800, label: "30 minutes" },
  { seconds: 3600, label: "1 hour" },
  { seconds: 7200, label: "2 hours" },
  { seconds: 14400, label: "4 hours" },
];

export const WEEKDAY_NAMES = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"] as const;
export const WEEKDAY_SHORT_NAMES = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;

// The picker offers days 1 to 28 so every month has the chosen day.
export const LAST_PICKER_DAY_OF_MONTH = 28;
