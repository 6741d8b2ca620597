import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { scheduleChipLabel, scheduleLabel } from "./labels";
import { relativeRunTime } from "./relativeRunTime";
import { stripTimezone } from "./cron";
import { configFromSchedule, scheduleFromConfig } from "./scheduleConfig";
import { DEFAULT_SCHEDULE_CONFIG, type PickerPreset, type ScheduleConfig } from "./scheduleSpec";
import { intervalToCron, subscriptionFromSchedule } from "./subscription";

const savedZone = process.env.TZ;
beforeEach(() => {
  process.env.TZ = "Europe/Berlin";
});
afterEach(() => {
  process.env.TZ = savedZone;
});

const config = (patch: Partial<ScheduleConfig>): ScheduleConfig => ({ ...DEFAULT_SCHEDULE_CONFIG, ...patch });

describe("scheduleFromConfig", () => {
  it.each<[string, PickerPreset, Partial<ScheduleConfig>, object | null]>([
    ["now is no schedule", "now", {}, null],
    ["interval carries seconds alone", "interval", { intervalSeconds: 900 }, { interval_seconds: 900 }],
    ["daily in the page's zone", "daily", {}, { cron: "TZ=Europe/Berlin 0 9 * * *" }],
    ["weekly, unpadded numbers", "weekly", { hour: 7, minute: 5, weekday: 3 }, { cron: "TZ=Europe/Berlin 5 7 * * 3" }],
    ["monthly", "monthly", { dayOfMonth: 28, hour: 23, minute: 59 }, { cron: "TZ=Europe/Berlin 59 23 28 * *" }],
    ["a stored zone wins", "daily", { timezone: "Asia/Tokyo" }, { cron: "TZ=Asia/Tokyo 0 9 * * *" }],
    ["a fresh custom cron goes as typed", "custom", { customCron: "0 9 * * 1-5" }, { cron: "0 9 * * 1-5" }],
    ["an edited custom cron keeps its zone", "custom", { customCron: "0 9 * * 1-5", timezone: "Asia/Tokyo" }, { cron: "TZ=Asia/Tokyo 0 9 * * 1-5" }],
    ["a typed zone is not doubled", "custom", { customCron: "TZ=UTC 0 9 * * *", timezone: "Asia/Tokyo" }, { cron: "TZ=UTC 0 9 * * *" }],
  ])("%s", (_name, preset, patch, expected) => {
    expect(scheduleFromConfig(config(patch), preset)).toEqual(expected);
  });
});

describe("configFromSchedule", () => {
  it.each<[string, object, Partial<ScheduleConfig>]>([
    ["an interval reads nothing else", { interval_seconds: 90, cron: "0 9 * * 1" }, { preset: "interval", intervalSeconds: 90 }],
    ["no cron keeps the defaults", {}, {}],
    ["daily with zone", { cron: "TZ=Europe/Berlin 30 14 * * *" }, { preset: "daily", hour: 14, minute: 30, timezone: "Europe/Berlin", customCron: "30 14 * * *" }],
    ["weekly", { cron: "0 9 * * 5" }, { preset: "weekly", weekday: 5, customCron: "0 9 * * 5" }],
    ["monthly", { cron: "30 14 1 * *" }, { preset: "monthly", dayOfMonth: 1, hour: 14, minute: 30, customCron: "30 14 1 * *" }],
    ["a weekday range is custom, never Sunday", { cron: "TZ=Europe/Berlin 0 9 * * 1-5" }, { preset: "custom", customCron: "0 9 * * 1-5", timezone: "Europe/Berlin" }],
    ["a weekday list is custom", { cron: "0 0 * * 0,6" }, { preset: "custom", customCron: "0 0 * * 0,6", hour: 9, minute: 0 }],
    ["a minute step is custom", { cron: "*/15 * * * *" }, { preset: "custom", customCron: "*/15 * * * *" }],
    ["an hour step is custom", { cron: "0 */4 * * *" }, { preset: "custom", customCron: "0 */4 * * *" }],
    ["a day-of-month range is custom", { cron: "0 9 1-7 * *" }, { preset: "custom", customCron: "0 9 1-7 * *" }],
    ["a month is custom", { cron: "0 9 1 6 *" }, { preset: "custom", customCron: "0 9 1 6 *" }],
    ["both days set is custom", { cron: "0 9 1 * 1" }, { preset: "custom", customCron: "0 9 1 * 1" }],
    ["a day past the picker's list is custom", { cron: "0 9 31 * *" }, { preset: "custom", customCron: "0 9 31 * *" }],
    ["weekday 7 is custom", { cron: "0 9 * * 7" }, { preset: "custom", customCron: "0 9 * * 7" }],
    ["any minute is custom", { cron: "* 9 * * *" }, { preset: "custom", customCron: "* 9 * * *" }],
    ["hourly is custom", { cron: "0 * * * *" }, { preset: "custom", customCron: "0 * * * *" }],
    ["not five fields is custom", { cron: "0 9 * *" }, { preset: "custom", customCron: "0 9 * *" }],
  ])("%s", (_name, spec, patch) => {
    expect(configFromSchedule(spec)).toEqual(config(patch));
  });
});

describe("config → cron → config", () => {
  const zone = "Asia/Tokyo";
  it.each<[PickerPreset, Partial<ScheduleConfig>]>([
    ["interval", { intervalSeconds: 14400 }],
    ["daily", { hour: 0, minute: 0, timezone: zone }],
    ["weekly", { weekday: 0, hour: 23, minute: 45, timezone: zone }],
    ["weekly", { weekday: 6, hour: 12, minute: 1, timezone: zone }],
    ["monthly", { dayOfMonth: 28, hour: 6, minute: 30, timezone: zone }],
    ...["0 9 * * 1-5", "0 0 * * 0,6", "*/15 * * * *", "0 */4 * * *", "15,45 8-18 * * 1-5", "0 9 1,15 * *", "0 9 1 1 *"].map(
      (cron): [PickerPreset, Partial<ScheduleConfig>] => ["custom", { customCron: cron, timezone: zone }],
    ),
  ])("%s %o comes back unchanged", (preset, patch) => {
    const start = config({ ...patch, preset: preset as ScheduleConfig["preset"] });
    const spec = scheduleFromConfig(start, preset)!;
    const back = configFromSchedule(spec);
    // Reading a cron also keeps its text for the custom field.
    expect(back).toEqual(spec.cron === undefined ? start : { ...start, customCron: stripTimezone(spec.cron) });
    expect(scheduleFromConfig(back)).toEqual(spec);
  });
});

describe("labels", () => {
  it.each<[object, string, string]>([
    [{ interval_seconds: 90 }, "Every 2 min", "Every 2m"],
    [{ interval_seconds: 3600 }, "Every 1 hour", "Every 1h"],
    [{ interval_seconds: 14400 }, "Every 4 hours", "Every 4h"],
    [{ interval_seconds: 86400 }, "Every 1 day", "Every 1d"],
    [{ interval_seconds: 172800 }, "Every 2 days", "Every 2d"],
    [{}, "Scheduled", "Scheduled"],
    [{ cron: "TZ=UTC 0 9 *" }, "TZ=UTC 0 9 *", "Cron"],
    [{ cron: "*/15 * * * *" }, "Every 15 min", "Cron"],
    [{ cron: "0 * * * *" }, "Hourly", "Cron"],
    [{ cron: "0 */1 * * *" }, "Every 1 hour", "Daily"],
    [{ cron: "0 */6 * * *" }, "Every 6 hours", "Daily"],
    [{ cron: "TZ=Europe/Berlin 0 9 * * *" }, "Daily at 9 AM", "Daily"],
    [{ cron: "5 14 * * *" }, "Daily at 2:05 PM", "Daily"],
    [{ cron: "0 0 * * *" }, "Daily at 12 AM", "Daily"],
    [{ cron: "0 12 * * *" }, "Daily at 12 PM", "Daily"],
    [{ cron: "0 9 * * 1-5" }, "Weekdays at 9 AM", "Daily"],
    [{ cron: "0 0 * * 0,6" }, "Weekends at 12 AM", "Daily"],
    [{ cron: "0 0 * * 6,0" }, "Weekends at 12 AM", "Daily"],
    [{ cron: "30 8 * * 2" }, "Tue at 8:30 AM", "Tue"],
    [{ cron: "30 8 * * 9" }, "9 at 8:30 AM", "Weekly"],
    [{ cron: "30 14 1 * *" }, "Monthly on the 1st at 2:30 PM", "Day 1"],
    [{ cron: "0 9 22 * *" }, "Monthly on the 22nd at 9 AM", "Day 22"],
    [{ cron: "0 9 23 * *" }, "Monthly on the 23rd at 9 AM", "Day 23"],
    [{ cron: "0 9 11 * *" }, "Monthly on the 11th at 9 AM", "Day 11"],
    [{ cron: "0 9 1-7 * *" }, "0 9 1-7 * *", "Day 1-7"],
    [{ cron: "TZ=UTC * * * * *" }, "* * * * *", "Cron"],
  ])("%o reads %s / %s", (spec, long, chip) => {
    expect([scheduleLabel(spec), scheduleChipLabel(spec)]).toEqual([long, chip]);
  });
});

describe("relativeRunTime", () => {
  const now = new Date("2026-12-14T12:00:00Z");
  const later = (minutes: number) => new Date(now.getTime() + minutes * 60_000);
  it.each([
    [5, new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }).format(5, "minute")],
    [59, new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }).format(59, "minute")],
    [60, new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }).format(1, "hour")],
    [35 * 60, new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }).format(35, "hour")],
    [36 * 60, new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }).format(2, "day")],
  ])("%i minutes ahead", (minutes, expected) => {
    expect(relativeRunTime(later(minutes), now)).toBe(expected);
  });
});

describe("subscriptionFromSchedule", () => {
  it.each<[string, object, object]>([
    [
      "a daily schedule in Berlin",
      { cron: "TZ=Europe/Berlin 0 9 * * *" },
      { stream: "timer:TZ=Europe/Berlin 0 9 * * *", run: { prompt: "p", schedule: { cron: "TZ=Europe/Berlin 0 9 * * *" } }, enabled: true },
    ],
    [
      "an interval becomes a cron and travels on",
      { interval_seconds: 14400, enabled: false },
      { stream: "timer:0 */4 * * *", run: { prompt: "p", schedule: { interval_seconds: 14400 } }, enabled: false },
    ],
    [
      "anchors and run_as pass through",
      { cron: " 0 9 * * 1 ", anchors: [{ asset_id: "a", name: "A" }], run_as: "me" },
      { stream: "timer: 0 9 * * 1 ", run: { prompt: "p", schedule: { cron: "0 9 * * 1", anchors: [{ asset_id: "a", name: "A" }], run_as: "me" } }, enabled: true },
    ],
    ["an empty spec runs without a schedule", { anchors: [] }, { stream: "timer:0 9 * * *", run: { prompt: "p" }, enabled: true }],
  ])("%s", (_name, spec, expected) => {
    expect(subscriptionFromSchedule("p", spec)).toEqual(expected);
  });

  it.each([
    [86400, "0 0 */1 * *"],
    [31 * 86400, "0 0 */31 * *"],
    [32 * 86400, "0 9 * * *"],
    [3600, "0 */1 * * *"],
    [23 * 3600, "0 */23 * * *"],
    [25 * 3600, "0 9 * * *"],
    [60, "*/1 * * * *"],
    [59 * 60, "*/59 * * * *"],
    [90, "0 9 * * *"],
    [0, "0 9 * * *"],
    [-60, "0 9 * * *"],
    [Number.POSITIVE_INFINITY, "0 9 * * *"],
  ])("intervalToCron(%d) = %s", (seconds, cron) => {
    expect(intervalToCron(seconds)).toBe(cron);
  });
});
