// The short time texts of job cards, session rows, schedule tiles, runs and
// history. Each takes "now" so that callers (and tests) decide the clock.

const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

function parse(date: string | null | undefined): number | null {
  if (!date) return null;
  const at = Date.parse(date);
  return Number.isNaN(at) ? null : at;
}

export function shortAge(date: string | null | undefined, now = Date.now()): string {
  const at = parse(date);
  if (at === null) return "";
  const elapsed = now - at;
  if (elapsed < MINUTE) return `${Math.max(0, Math.floor(elapsed / SECOND))}s`;
  if (elapsed < HOUR) return `${Math.floor(elapsed / MINUTE)}m`;
  if (elapsed < DAY) return `${Math.floor(elapsed / HOUR)}h`;
  if (elapsed < 7 * DAY) return `${Math.floor(elapsed / DAY)}d`;
  const when = new Date(at);
  const sameYear = when.getFullYear() === new Date(now).getFullYear();
  return when.toLocaleDateString(undefined, sameYear ? { month: "short", day: "numeric" } : { month: "short", day: "numeric", year: "numeric" });
}

export function sessionAge(date: string | null | undefined, now = Date.now()): string {
  const at = parse(date);
  if (at === null) return "";
  const minutes = Math.max(0, Math.round((now - at) / MINUTE));
  if (minutes < 60) return `${minutes}m`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return `${hours}h`;
  return `${Math.round(hours / 24)}d`;
}

export function formatCountdown(moment: string, now = Date.now()): string {
  const at = parse(moment);
  const s = at === null ? 0 : Math.floor((at - now) / SECOND);
  if (s <= 0) return "now";
  if (s < 120) return `in ${s}s`;
  const m = Math.floor(s / 60);
  if (m < 60) return `in ${m}m`;
  const h = Math.floor(m / 60);
  if (h < 24) return `in ${h}h ${m % 60}m`;
  return `in ${Math.floor(h / 24)}d ${h % 24}h`;
}

// The tile renews its clock every second only while the run is close.
export function countdownTickMs(moment: string, now = Date.now()): number {
  const at = parse(moment);
  return at !== null && at - now < 150 * SECOND ? SECOND : MINUTE;
}

export function formatRunAge(moment: string | null | undefined, now = Date.now()): string {
  const at = parse(moment);
  if (at === null) return "";
  const m = Math.floor((now - at) / MINUTE);
  if (m < 1) return "just now";
  if (m < 60) return `${m}m ago`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ago`;
  return `${Math.floor(h / 24)}d ago`;
}

export function formatHistoryAge(moment: string | null | undefined, now = Date.now()): string {
  const at = parse(moment);
  if (at === null) return "";
  const s = Math.max(0, (now - at) / SECOND);
  if (s < 60) return `${Math.round(s)}s ago`;
  if (s < 3600) return `${Math.round(s / 60)}m ago`;
  if (s < 86400) return `${Math.round(s / 3600)}h ago`;
  return `${Math.round(s / 86400)}d ago`;
}
