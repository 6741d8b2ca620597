import { escapeHtml } from "../http/notice.ts";
import { colourOf, isFields, numberOf, partElement, textOf, type Fields, type View } from "./viewParts.ts";

interface Series {
  anchor: string;
  label: string;
  colour: string;
  values: number[];
}

export interface Chart {
  unit: string;
  series: Series[];
}

const PALETTE = ["#f0a500", "#38bdf8", "#a78bfa", "#34d399", "#f472b6"];
const MAX_POINTS = 90;
const DAY_MS = 86_400_000;
const WIDTH = 400;
const HEIGHT = 150;

// `widget_data.chart`: daily figures per series, the last one being yesterday's.
export function chartOf(data: Fields): Chart | undefined {
  const chart = data.chart;
  if (!isFields(chart) || !Array.isArray(chart.series)) return undefined;
  const series = chart.series.filter(isFields).flatMap((s, i) => {
    const anchor = textOf(s.anchor);
    const values = Array.isArray(s.values) ? s.values.slice(-MAX_POINTS).map((v) => Math.max(0, numberOf(v) ?? 0)) : [];
    if (anchor === undefined || values.length < 2) return [];
    return [{ anchor, label: textOf(s.label) ?? anchor, colour: colourOf(s.color, PALETTE[i % PALETTE.length]!), values }];
  });
  return series.length === 0 ? undefined : { unit: textOf(chart.unit) ?? "", series };
}

const count = (n: number) => n.toLocaleString("en-US");
const dayLabel = (ms: number) => new Date(ms).toLocaleDateString("en-US", { month: "short", day: "numeric", timeZone: "UTC" });

// A line per series over the days up to yesterday, so the dates are right on
// whatever day the page is drawn; the legend rows are the parts.
export function chartView(chart: Chart, now = Date.now()): View {
  const points = Math.max(...chart.series.map((s) => s.values.length));
  const totals = Array.from({ length: points }, (_, i) => chart.series.reduce((sum, s) => sum + (s.values[i - (points - s.values.length)] ?? 0), 0));
  const top = Math.max(...chart.series.flatMap((s) => s.values), 1);
  const ceiling = niceCeiling(top);
  const x = (i: number) => (i / (points - 1)) * WIDTH;
  const y = (v: number) => HEIGHT - (v / ceiling) * HEIGHT;
  const lines = chart.series
    .map((s) => {
      const offset = points - s.values.length;
      const path = s.values.map((v, i) => `${x(i + offset).toFixed(1)},${y(v).toFixed(1)}`).join(" ");
      return `<polyline points="${path}" fill="none" stroke="${s.colour}" stroke-width="2" stroke-linejoin="round" stroke-linecap="round" vector-effect="non-scaling-stroke"/>`;
    })
    .join("");
  const grid = [0.25, 0.5, 0.75, 1]
    .map((f) => `<line x1="0" x2="${WIDTH}" y1="${y(ceiling * f).toFixed(1)}" y2="${y(ceiling * f).toFixed(1)}" stroke="#2e2e2e" stroke-width="1" vector-effect="non-scaling-stroke"/>`)
    .join("");
  const yesterday = now - DAY_MS;
  const first = yesterday - (points - 1) * DAY_MS;
  const last = totals.at(-1)!;
  const before = totals.at(-2)!;
  const change = before > 0 ? ((last - before) / before) * 100 : 0;
  const legend = chart.series
    .map((s) => {
      const value = s.values.at(-1)!;
      const share = last > 0 ? Math.round((value / last) * 100) : 0;
      return partElement(
        "button",
        s.anchor,
        undefined,
        "series",
        `<span class="swatch" style="background:${s.colour}"></span><span class="label">${escapeHtml(s.label)}</span>` +
          `<span class="value">${count(value)}</span><span class="share">${share}%</span>`,
      );
    })
    .join("");
  const html = `
  <div class="headline"><span class="total">${count(last)}</span> <span class="unit">${escapeHtml(chart.unit)} yesterday</span>
    <span class="change ${change >= 0 ? "up" : "down"}">${change >= 0 ? "▲" : "▼"} ${Math.abs(change).toFixed(1)}%</span></div>
  <figure class="chart">
    <svg viewBox="0 0 ${WIDTH} ${HEIGHT}" preserveAspectRatio="none" role="img" aria-label="${escapeHtml(`Daily ${chart.unit} by series, ${dayLabel(first)} to ${dayLabel(yesterday)}`)}">${grid}${lines}</svg>
    <figcaption class="axis"><span>${dayLabel(first)}</span><span>${dayLabel(first + Math.floor((points - 1) / 2) * DAY_MS)}</span><span>${dayLabel(yesterday)}</span></figcaption>
  </figure>
  <div class="legend">${legend}</div>`;
  const css = `
  .headline { display: flex; align-items: baseline; gap: 6px; margin: 0 0 8px; }
  .total { font-size: 24px; font-weight: 700; font-variant-numeric: tabular-nums; }
  .unit { color: #a3a3a3; }
  .change { margin-left: auto; font-size: 12px; font-weight: 600; }
  .change.up { color: #4ade80; }
  .change.down { color: #f87171; }
  .chart { margin: 0 0 8px; }
  .chart svg { display: block; width: 100%; height: clamp(110px, 38vh, 320px); }
  .axis { display: flex; justify-content: space-between; margin-top: 4px; color: #a3a3a3; font-size: 11px; }
  .legend { display: grid; grid-template-columns: repeat(auto-fill, minmax(210px, 1fr)); gap: 2px 10px; }
  .series { display: grid; grid-template-columns: 10px minmax(0, 1fr) auto 34px 18px; align-items: center; gap: 8px; padding: 4px 6px; }
  .swatch { width: 10px; height: 10px; border-radius: 3px; }
  .label { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
  .value { font-variant-numeric: tabular-nums; }
  .share { text-align: right; color: #a3a3a3; font-variant-numeric: tabular-nums; }`;
  return { css, html };
}

// The round number the axis tops out at: 1, 2 or 5 times a power of ten.
function niceCeiling(value: number): number {
  const power = 10 ** Math.floor(Math.log10(value));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= value)!;
}
