// Pure pieces of the usage sheet: money, dates and bar widths.

export const USAGE_PERIODS = [
  { id: "day", label: "Today" },
  { id: "week", label: "Week" },
  { id: "month", label: "Month" },
  { id: "all", label: "All time" },
] as const;

export function formatCost(dollars: number): string {
  return "$" + dollars.toFixed(dollars < 0.01 ? 4 : 2);
}

const DATE_START = /^(\d{4})-(\d{2})-(\d{2})/;

// A text that begins with a date shows that day, read as UTC, in the page's
// locale; anything else is shown as it stands.
export function dayLabel(text: string, locale?: string): string {
  const match = DATE_START.exec(text);
  if (!match) return text;
  const day = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])));
  if (Number.isNaN(day.getTime())) return text;
  return day.toLocaleDateString(locale, { month: "short", day: "numeric", timeZone: "UTC" });
}

export const MAX_DAYS_SHOWN = 14;

// Each bar as a percentage of the largest shown cost, never thinner than 2%.
export function barWidths(costs: readonly number[]): number[] {
  const largest = Math.max(0.001, ...costs);
  return costs.map((cost) => Math.max(2, (cost / largest) * 100));
}

export function providerLabel(provider: string): string {
  return provider.charAt(0).toUpperCase() + provider.slice(1);
}

export function modelLabel(model: string): string {
  return model.slice(model.lastIndexOf("/") + 1);
}
