import type { Asset } from "../state/model.ts";
import { escapeHtml } from "../http/notice.ts";
import { barsOf, barsView } from "./barsView.ts";
import { boardOf, boardView } from "./boardView.ts";
import { chartOf, chartView } from "./chartView.ts";
import { textOf, type View } from "./viewParts.ts";

// The page the service renders for a web widget. It draws the widget's own
// content (a chart, a design board or bars, from its `widget_data`), follows
// the app's select mode, selection and language, and reports a tapped part.
// Every message it hears is listed in #quenro-log, so tests can read what
// arrived.

const LANGUAGE_NAMES: Record<string, string> = { fr: "Traduit", de: "Übersetzt", es: "Traducido", it: "Tradotto", pt: "Traduzido", ja: "翻訳済み" };

const EMPTY: View = {
  css: `
  .empty { padding: 28px 8px; text-align: center; color: #a3a3a3; }`,
  html: `<p class="empty">Nothing to show yet. The widget fills in once its source sends data.</p>`,
};

// What the widget data holds decides the drawing; a widget with none of
// these says that it has nothing yet.
function viewOf(asset: Asset): { view: View; kind: string } {
  const data = asset.widget_data ?? {};
  const chart = chartOf(data);
  if (chart) return { view: chartView(chart), kind: "chart" };
  const frames = boardOf(data);
  if (frames.length > 0) return { view: boardView(frames), kind: "board" };
  const bars = barsOf(data);
  if (bars.length > 0) return { view: barsView(bars, textOf(data.unit) ?? ""), kind: "bars" };
  return { view: EMPTY, kind: "empty" };
}

export function widgetPage(asset: Asset): string {
  const { view, kind } = viewOf(asset);
  const subtitle = textOf(asset.widget_data?.subtitle) ?? "";
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>${escapeHtml(asset.name)}</title>
<style>
  :root { color-scheme: dark; }
  body { margin: 0; padding: 14px 16px; font: 13px/1.4 system-ui, sans-serif; background: #1e1e1e; color: #e8e8e8; }
  h1 { margin: 0 0 2px; font-size: 15px; font-weight: 650; }
  .sub { margin: 0 0 12px; color: #a3a3a3; }
  .sub:empty { display: none; }
  .lang { display: none; margin-left: 6px; padding: 1px 6px; border-radius: 999px; background: #f0a50022; color: #f0a500; font-size: 11px; }
  body.translated .lang { display: inline-block; }
  .part { all: unset; box-sizing: border-box; border-radius: 8px; }
  .badge { font-size: 11px; font-weight: 700; color: #181818; background: #f0a500; border-radius: 6px; text-align: center; visibility: hidden; }
  body.select-mode .part { cursor: copy; outline: 1px dashed #555; outline-offset: -1px; }
  .part.selected { background: #f0a50018; outline: 1.5px solid #f0a500 !important; }
  .part.selected .badge { visibility: visible; }
  #quenro-log { display: none; }
${view.css}
</style></head>
<body class="${kind}-page">
  <h1>${escapeHtml(asset.name)}<span class="lang" id="lang"></span></h1>
  <p class="sub">${escapeHtml(subtitle)}</p>
  ${view.html}
  <ol id="quenro-log"></ol>
<script>
  const LANGS = ${JSON.stringify(LANGUAGE_NAMES)};
  const log = document.getElementById("quenro-log");
  // Only the app that frames this page may steer it: messages are taken from
  // the parent window at the parent's origin, and taps go only there.
  const parentOrigin = (() => {
    if (location.ancestorOrigins && location.ancestorOrigins.length > 0) return location.ancestorOrigins[0];
    try { return document.referrer ? new URL(document.referrer).origin : null; } catch { return null; }
  })();
  window.addEventListener("message", (event) => {
    if (event.source !== parent || parent === window) return;
    if (parentOrigin !== null && parentOrigin !== "null" && event.origin !== parentOrigin) return;
    const m = event.data;
    if (!m || typeof m.type !== "string" || !m.type.startsWith("quenro:")) return;
    const item = document.createElement("li");
    item.textContent = JSON.stringify(m);
    log.appendChild(item);
    if (m.type === "quenro:setMode") document.body.classList.toggle("select-mode", m.on === true);
    if (m.type === "quenro:setSelected" && Array.isArray(m.list)) {
      for (const part of document.querySelectorAll(".part")) {
        const hit = m.list.find((e) => e.anchor === part.dataset.anchor);
        part.classList.toggle("selected", !!hit);
        part.querySelector(".badge").textContent = hit ? hit.label || "✓" : "";
      }
    }
    if (m.type === "quenro:setTranslate") {
      document.body.classList.toggle("translated", typeof m.lang === "string");
      document.documentElement.lang = typeof m.lang === "string" ? m.lang : "en";
      document.getElementById("lang").textContent = typeof m.lang === "string" ? (LANGS[m.lang] || "Translated") + " · " + m.lang : "";
    }
  });
  for (const part of document.querySelectorAll(".part")) {
    part.addEventListener("click", () => {
      if (!document.body.classList.contains("select-mode")) return;
      const tap = { type: "quenro:anchorTap", anchor: part.dataset.anchor };
      if (part.dataset.targetAssetId) tap.target_asset_id = part.dataset.targetAssetId;
      parent.postMessage(tap, parentOrigin && parentOrigin !== "null" ? parentOrigin : "*");
    });
  }
</script>
</body></html>`;
}
