// How far away a run is, in the page's own words ("in 5 minutes", "tomorrow").
export function relativeRunTime(run: Date, now: Date = new Date()): string {
  const format = new Intl.RelativeTimeFormat(undefined, { numeric: "auto" });
  const minutes = Math.round((run.getTime() - now.getTime()) / 60_000);
  if (minutes < 60) return format.format(minutes, "minute");
  const hours = Math.round(minutes / 60);
  if (hours < 36) return format.format(hours, "hour");
  return format.format(Math.round(hours / 24), "day");
}
