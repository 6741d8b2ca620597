import { escapeHtml } from "../http/notice.ts";
import { isFields, numberOf, partElement, textOf, type View } from "./viewParts.ts";

interface Bar {
  anchor: string;
  label: string;
  value: number;
  target_asset_id?: string;
}

// `widget_data.parts`: one bar per entry with an anchor, `unit` after each value.
export function barsOf(data: Record<string, unknown>): Bar[] {
  if (!Array.isArray(data.parts)) return [];
  return data.parts.filter(isFields).flatMap((p) => {
    const anchor = textOf(p.anchor);
    if (anchor === undefined) return [];
    return [{ anchor, label: textOf(p.label) ?? anchor, value: Math.max(0, numberOf(p.value) ?? 1), target_asset_id: textOf(p.target_asset_id) }];
  });
}

export function barsView(bars: Bar[], unit: string): View {
  const max = Math.max(...bars.map((b) => b.value), 1);
  const html = bars
    .map((b) =>
      partElement(
        "button",
        b.anchor,
        b.target_asset_id,
        "bar",
        `<span class="label">${escapeHtml(b.label)}</span>` +
          `<span class="track"><span class="fill" style="width:${Math.round((b.value / max) * 100)}%"></span></span>` +
          `<span class="value">${b.value}${escapeHtml(unit)}</span>`,
      ),
    )
    .join("");
  const css = `
  .bar { display: grid; grid-template-columns: minmax(60px, 90px) 1fr 44px 22px; align-items: center; gap: 8px; width: 100%; padding: 6px; }
  .label { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
  .track { height: 10px; border-radius: 5px; background: #2a2a2a; overflow: hidden; }
  .fill { display: block; height: 100%; border-radius: 5px; background: linear-gradient(90deg, #6366f1, #818cf8); }
  .value { text-align: right; color: #a3a3a3; font-variant-numeric: tabular-nums; }`;
  return { css, html: `<div class="bars">${html}</div>` };
}
