// Reading the cron texts of schedules: an optional "TZ=<zone> " prefix and
// five white-space separated fields.

const TIMEZONE_PREFIX = /^TZ=(\S+)\s+([\s\S]*)$/;

export function cronTimezone(cron: string): string | null {
  return TIMEZONE_PREFIX.exec(cron.trim())?.[1] ?? null;
}

export function stripTimezone(cron: string): string {
  const trimmed = cron.trim();
  return TIMEZONE_PREFIX.exec(trimmed)?.[2] ?? trimmed;
}

export interface CronFields {
  minute: string;
  hour: string;
  dayOfMonth: string;
  month: string;
  dayOfWeek: string;
}

// The five fields of a stripped cron, or null when it has another count.
export function cronFields(stripped: string): CronFields | null {
  const parts = stripped.split(/\s+/).filter((p) => p !== "");
  if (parts.length !== 5) return null;
  const [minute, hour, dayOfMonth, month, dayOfWeek] = parts as [string, string, string, string, string];
  return { minute, hour, dayOfMonth, month, dayOfWeek };
}

export function isDigits(field: string): boolean {
  return /^\d+$/.test(field);
}

export function isStep(field: string): boolean {
  return field.startsWith("*/");
}
