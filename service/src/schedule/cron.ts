// The stand-in's own reading of the timer crons it is given: enough to
// refuse a malformed one and to list the next runs for the preview.

interface Field {
  min: number;
  max: number;
}

const FIELDS: Field[] = [
  { min: 0, max: 59 },
  { min: 0, max: 23 },
  { min: 1, max: 31 },
  { min: 1, max: 12 },
  { min: 0, max: 7 },
];

export interface ParsedCron {
  zone: string | null;
  sets: Set<number>[];
  domAny: boolean;
  dowAny: boolean;
}

export function parseCron(text: string): ParsedCron {
  const trimmed = text.trim();
  const zoned = /^TZ=(\S+)\s+([\s\S]*)$/.exec(trimmed);
  const zone = zoned ? zoned[1]! : null;
  if (zone !== null) zoneOffsetMinutes(zone, new Date());
  const parts = (zoned ? zoned[2]! : trimmed).split(/\s+/).filter((p) => p !== "");
  if (parts.length !== 5) throw new Error(`cron must have five fields: ${text}`);
  const sets = parts.map((part, index) => parseField(part, FIELDS[index]!));
  // Sunday may be written 7.
  if (sets[4]!.delete(7)) sets[4]!.add(0);
  return { zone, sets, domAny: parts[2] === "*", dowAny: parts[4] === "*" };
}

function parseField(text: string, { min, max }: Field): Set<number> {
  const values = new Set<number>();
  for (const item of text.split(",")) {
    const match = /^(\*|(\d+)(?:-(\d+))?)(?:\/(\d+))?$/.exec(item);
    if (!match) throw new Error(`cron field not understood: ${text}`);
    const low = match[1] === "*" ? min : Number(match[2]);
    const high = match[1] === "*" ? max : match[3] !== undefined ? Number(match[3]) : match[4] !== undefined ? max : low;
    const step = match[4] !== undefined ? Number(match[4]) : 1;
    if (low < min || high > max || low > high || step < 1) throw new Error(`cron field out of range: ${text}`);
    for (let v = low; v <= high; v += step) values.add(v);
  }
  return values;
}

export function zoneOffsetMinutes(zone: string, at: Date): number {
  let parts: Intl.DateTimeFormatPart[];
  try {
    parts = new Intl.DateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
    }).formatToParts(at);
  } catch {
    throw new Error(`unknown time zone: ${zone}`);
  }
  const get = (type: string) => Number(parts.find((p) => p.type === type)!.value);
  const wall = Date.UTC(get("year"), get("month") - 1, get("day"), get("hour"), get("minute"));
  return Math.round((wall - Math.floor(at.getTime() / 60_000) * 60_000) / 60_000);
}

const MINUTE = 60_000;
const SEARCH_LIMIT_MINUTES = 366 * 24 * 60 * 2;

// The next `count` run times after `from`. The zone's offset at `from` is used
// throughout: a stand-in has no need to follow daylight-saving changes.
export function nextRuns(cron: ParsedCron, from: Date, count: number): Date[] {
  const offset = cron.zone ? zoneOffsetMinutes(cron.zone, from) : 0;
  const [minutes, hours, doms, months, dows] = cron.sets as [Set<number>, Set<number>, Set<number>, Set<number>, Set<number>];
  const runs: Date[] = [];
  let wall = new Date(Math.floor(from.getTime() / MINUTE) * MINUTE + MINUTE + offset * MINUTE);
  for (let steps = 0; runs.length < count && steps < SEARCH_LIMIT_MINUTES; steps++) {
    const dayMatches = (() => {
      const dom = doms.has(wall.getUTCDate());
      const dow = dows.has(wall.getUTCDay());
      if (cron.domAny && cron.dowAny) return true;
      if (cron.domAny) return dow;
      if (cron.dowAny) return dom;
      return dom || dow;
    })();
    if (!months.has(wall.getUTCMonth() + 1) || !dayMatches) {
      wall = new Date(Date.UTC(wall.getUTCFullYear(), wall.getUTCMonth(), wall.getUTCDate() + 1));
      continue;
    }
    if (!hours.has(wall.getUTCHours())) {
      wall = new Date(Date.UTC(wall.getUTCFullYear(), wall.getUTCMonth(), wall.getUTCDate(), wall.getUTCHours() + 1));
      continue;
    }
    if (minutes.has(wall.getUTCMinutes())) runs.push(new Date(wall.getTime() - offset * MINUTE));
    wall = new Date(wall.getTime() + MINUTE);
  }
  return runs;
}

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

const plural = (n: number, unit: string) => `${n} ${unit}${n === 1 ? "" : "s"}`;

// "Monday", "Monday and Friday", "Monday, Wednesday and Friday".
function spokenList(words: string[]): string {
  return words.length < 2 ? words.join("") : `${words.slice(0, -1).join(", ")} and ${words.at(-1)}`;
}

// The readable line a schedule shows: the days spelled out, the clock on
// 24 hours, the time zone in brackets when the cron names one.
export function describeTimer(cron: string, intervalSeconds: number | null): string {
  if (intervalSeconds !== null) {
    if (intervalSeconds < 3600) return `Every ${Math.max(1, Math.round(intervalSeconds / 60))} min`;
    if (intervalSeconds < 86400) return `Every ${plural(Math.round(intervalSeconds / 3600), "hour")}`;
    const days = Math.round(intervalSeconds / 86400);
    return days === 1 ? "Every day" : `Every ${plural(days, "day")}`;
  }
  const zoned = /^TZ=(\S+)\s+([\s\S]*)$/.exec(cron.trim());
  const fields = (zoned ? zoned[2]! : cron.trim()).split(/\s+/);
  const zone = zoned ? ` (${zoned[1]})` : "";
  const [minute, hour, dom, month, dow] = fields;
  if (fields.length === 5 && month === "*" && /^\d+$/.test(minute ?? "") && /^\d+$/.test(hour ?? "")) {
    const clock = `${hour!.padStart(2, "0")}:${minute!.padStart(2, "0")}`;
    if (dom === "*" && dow === "*") return `Every day at ${clock}${zone}`;
    if (dom === "*" && /^[\d,-]+$/.test(dow!)) {
      const days = weekdaysOf(dow!);
      if (days !== null) {
        if (days.join() === "1,2,3,4,5") return `Weekdays at ${clock}${zone}`;
        if (days.join() === "0,6") return `Weekends at ${clock}${zone}`;
        return `Weekly on ${spokenList(days.map((d) => WEEKDAYS[d]!))} at ${clock}${zone}`;
      }
    }
    if (dow === "*" && /^\d+$/.test(dom ?? "")) return `Monthly on day ${dom} at ${clock}${zone}`;
  }
  return `On the timer ${fields.join(" ")}${zone}`;
}

// The weekdays a day-of-week field names, Sunday first; null when the field
// does not read.
function weekdaysOf(field: string): number[] | null {
  try {
    const days = parseField(field, FIELDS[4]!);
    if (days.delete(7)) days.add(0);
    return [...days].sort((a, b) => a - b);
  } catch {
    return null;
  }
}
