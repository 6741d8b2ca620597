const DAY_MS = 86_400_000;

function localMidnight(time: Date): number {
  return new Date(time.getFullYear(), time.getMonth(), time.getDate()).getTime();
}

// The local calendar day a time falls on, as one comparable number.
export function localDayKey(time: Date): number {
  return localMidnight(time);
}

// Whole days are rounded, so a day that a clock change made 23 or 25 hours
// long still counts as one.
export function dayLabel(time: Date, now: Date = new Date()): string {
  const days = Math.round((localMidnight(now) - localMidnight(time)) / DAY_MS);
  if (days === 0) return "Today";
  if (days === 1) return "Yesterday";
  const options: Intl.DateTimeFormatOptions = { day: "numeric", month: "long" };
  if (time.getFullYear() !== now.getFullYear()) options.year = "numeric";
  return time.toLocaleDateString(undefined, options);
}

// A message's time, or null when it has none or one that is not a date.
export function messageTime(createdAt: unknown): Date | null {
  if (typeof createdAt !== "string" || createdAt === "") return null;
  const time = new Date(createdAt);
  return Number.isNaN(time.getTime()) ? null : time;
}
