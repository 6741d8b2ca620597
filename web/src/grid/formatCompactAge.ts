const TEN_YEARS_S = 3650 * 86400;
const ISO_DATE_START = /^\d{4}-\d{2}-\d{2}/;

// "now", "5m", "3h", "2d", "1w", or a short date; text that is not a date
// (or a number far from now that is not written as one) stays as it is.
export function formatCompactAge(text: string, now = Date.now()): string {
  const time = Date.parse(text);
  if (Number.isNaN(time)) return text;
  const s = (now - time) / 1000;
  if (Math.abs(s) >= TEN_YEARS_S && !ISO_DATE_START.test(text)) return text;
  if (s < 60) return "now";
  if (s < 3600) return `${Math.floor(s / 60)}m`;
  if (s < 86400) return `${Math.floor(s / 3600)}h`;
  if (s < 7 * 86400) return `${Math.floor(s / 86400)}d`;
  if (s < 30 * 86400) return `${Math.floor(s / (7 * 86400))}w`;
  return new Date(time).toLocaleDateString(undefined, { month: "short", day: "numeric" });
}
