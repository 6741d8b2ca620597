import type { Asset } from "../state/model.ts";
import { escapeHtml } from "../http/notice.ts";

// The page the service renders for a web widget. It draws the widget's parts
// (from `widget_data.parts`, else a few made-up ones), follows the app's
// select mode, selection and language, and reports a tapped part. Every
// message it hears is listed in #quenro-log, so tests can read what arrived.

interface Part {
  anchor: string;
  label: string;
  value: number;
  target_asset_id?: string;
}

const LANGUAGE_NAMES: Record<string, string> = { fr: "Traduit", de: "Übersetzt", es: "Traducido", it: "Tradotto", pt: "Traduzido", ja: "翻訳済み" };

function partsOf(asset: Asset): Part[] {
  const given = asset.widget_data?.parts;
  if (Array.isArray(given)) {
    return given
      .filter((p): p is Record<string, unknown> => typeof p === "object" && p !== null && typeof p.anchor === "string")
      .map((p) => ({
        anchor: p.anchor as string,
        label: typeof p.label === "string" ? p.label : (p.anchor as string),
        value: typeof p.value === "number" ? p.value : 1,
        target_asset_id: typeof p.target_asset_id === "string" ? p.target_asset_id : undefined,
      }));
  }
  let h = 0;
  for (const c of asset.id) h = (h * 31 + c.charCodeAt(0)) >>> 0;
  return ["North", "East", "South", "West"].map((label, i) => ({ anchor: `part[${label.toLowerCase()}]`, label, value: 20 + ((h >>> (i * 5)) % 70) }));
}


export function widgetPage(asset: Asset): string {
  const parts = partsOf(asset);
  const max = Math.max(...parts.map((p) => p.value), 1);
  const subtitle = typeof asset.widget_data?.subtitle === "string" ? asset.widget_data.subtitle : "";
  const bars = parts
    .map(
      (p) => `<button class="part" data-anchor="${escapeHtml(p.anchor)}"${p.target_asset_id ? ` data-target-asset-id="${escapeHtml(p.target_asset_id)}"` : ""}>
        <span class="label">${escapeHtml(p.label)}</span>
        <span class="track"><span class="fill" style="width:${Math.round((p.value / max) * 100)}%"></span></span>
        <span class="value">${p.value}</span><span class="badge"></span>
      </button>`,
    )
    .join("");
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(asset.name)}</title>
<style>
  :root { color-scheme: dark; }
  body { margin: 0; padding: 14px 16px; font: 13px/1.4 system-ui, sans-serif; background: #1e1e1e; color: #e8e8e8; }
  h1 { margin: 0 0 2px; font-size: 15px; font-weight: 650; }
  .sub { margin: 0 0 12px; color: #9a9a9a; }
  .lang { display: none; margin-left: 6px; padding: 1px 6px; border-radius: 999px; background: #f0a50022; color: #f0a500; font-size: 11px; }
  body.translated .lang { display: inline-block; }
  .part { all: unset; display: grid; grid-template-columns: 70px 1fr 36px 22px; align-items: center; gap: 8px; width: 100%; padding: 5px 6px; box-sizing: border-box; border-radius: 8px; }
  .track { height: 10px; border-radius: 5px; background: #2a2a2a; overflow: hidden; }
  .fill { display: block; height: 100%; border-radius: 5px; background: linear-gradient(90deg, #22c55e, #4ade80); }
  .value { text-align: right; color: #9a9a9a; font-variant-numeric: tabular-nums; }
  .badge { font-size: 11px; font-weight: 700; color: #181818; background: #f0a500; border-radius: 6px; text-align: center; visibility: hidden; }
  body.select-mode .part { cursor: copy; outline: 1px dashed #444; outline-offset: -1px; margin-bottom: 2px; }
  .part.selected { background: #f0a50018; outline: 1.5px solid #f0a500 !important; }
  .part.selected .badge { visibility: visible; }
  #quenro-log { display: none; }
</style></head>
<body>
  <h1>${escapeHtml(asset.name)}<span class="lang" id="lang"></span></h1>
  <p class="sub">${escapeHtml(subtitle)}</p>
  ${bars}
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
