import { escapeHtml } from "../http/notice.ts";
import { colourOf, isFields, partElement, textOf, type Fields, type View } from "./viewParts.ts";

// One frame of a design board: its name sits above it, as on the board
// itself, and its kind says what it holds.
interface Frame {
  anchor: string;
  title: string;
  kind: string;
  fields: Fields;
}

const MAX_FRAMES = 24;
const MAX_ITEMS = 8;

// `widget_data.board.frames`.
export function boardOf(data: Fields): Frame[] {
  const board = data.board;
  if (!isFields(board) || !Array.isArray(board.frames)) return [];
  return board.frames
    .filter(isFields)
    .slice(0, MAX_FRAMES)
    .flatMap((f) => {
      const anchor = textOf(f.anchor);
      return anchor === undefined ? [] : [{ anchor, title: textOf(f.title) ?? "", kind: textOf(f.kind) ?? "note", fields: f }];
    });
}

const items = (value: unknown): Fields[] => (Array.isArray(value) ? value.filter(isFields).slice(0, MAX_ITEMS) : []);
const text = (value: unknown) => escapeHtml(textOf(value) ?? "");

function palette(f: Fields): string {
  const chips = items(f.colors)
    .map((c) => {
      const hex = colourOf(c.hex, "#777777");
      return `<span class="chip"><span class="colour" style="background:${hex}"></span><span class="name">${text(c.name)}</span><span class="hex">${escapeHtml(hex)}</span></span>`;
    })
    .join("");
  return `<span class="palette">${chips}</span>`;
}

function typeSpecimen(f: Fields): string {
  return `<span class="specimen"><span class="display">${text(f.heading)}</span><span class="body">${text(f.body)}</span></span>`;
}

// Photographs as the board shows them before the shoot: drawn scenes of sky,
// water and shore in the shot's own colours.
function photos(f: Fields): string {
  const shots = items(f.shots)
    .map((s, i) => {
      const sky = colourOf(s.sky, "#c9d6da");
      const sea = colourOf(s.sea, "#6f9aa0");
      const shore = colourOf(s.shore, "#d8c7a8");
      const horizon = 34 + ((i * 9) % 18);
      return `<span class="shot"><svg viewBox="0 0 120 80" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
        <rect width="120" height="80" fill="${sky}"/><circle cx="${86 - i * 22}" cy="${horizon - 12}" r="7" fill="#fff" opacity="0.7"/>
        <rect y="${horizon}" width="120" height="${80 - horizon}" fill="${sea}"/>
        <path d="M0 ${horizon + 26} Q 40 ${horizon + 14} 120 ${horizon + 30} V80 H0 Z" fill="${shore}"/></svg>
        <span class="caption">${text(s.caption)}</span></span>`;
    })
    .join("");
  return `<span class="shots">${shots}</span>`;
}

function sticky(f: Fields): string {
  const colour = colourOf(f.color, "#fde68a");
  return `<span class="sticky" style="background:${colour}">${text(f.text)}</span>`;
}

function mark(f: Fields): string {
  const colour = colourOf(f.color, "#8fc1b5");
  return `<span class="mark"><svg viewBox="0 0 64 40" aria-hidden="true"><path d="M4 26 C 14 12, 24 12, 32 24 S 50 36, 60 18" fill="none" stroke="${colour}" stroke-width="5" stroke-linecap="round"/></svg><span class="wordmark">${text(f.wordmark)}</span></span>`;
}

const KINDS: Record<string, (f: Fields) => string> = { palette, type: typeSpecimen, photos, note: sticky, mark };

export function boardView(frames: Frame[]): View {
  const html = frames
    .map((f) => {
      const draw = KINDS[f.kind] ?? sticky;
      const span = f.kind === "photos" || f.kind === "palette" ? " wide" : "";
      return partElement("button", f.anchor, undefined, `frame frame-${escapeHtml(f.kind)}${span}`, `<span class="frame-title">${escapeHtml(f.title)}</span><span class="frame-body">${draw(f.fields)}</span>`);
    })
    .join("");
  const css = `
  body.board-page { background-color: #161618; background-image: radial-gradient(#2c2c31 1px, transparent 1px); background-size: 16px 16px; }
  .board { display: grid; grid-template-columns: repeat(auto-fill, minmax(150px, 1fr)); grid-auto-flow: dense; gap: 14px; }
  .frame { display: flex; flex-direction: column; gap: 4px; min-width: 0; padding: 4px; position: relative; }
  .frame.wide { grid-column: span 2; }
  .frame-title { color: #a3a3a3; font-size: 11px; }
  .frame-body { display: block; background: #232327; border-radius: 6px; box-shadow: 0 1px 3px #0008; overflow: hidden; min-height: 84px; }
  .frame .badge { position: absolute; top: 2px; right: 4px; padding: 0 5px; }
  .palette { display: grid; grid-template-columns: repeat(auto-fit, minmax(56px, 1fr)); }
  .chip { display: flex; flex-direction: column; min-width: 0; }
  .chip .name, .chip .hex { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
  .colour { height: 52px; }
  .chip .name { padding: 4px 5px 0; font-size: 10.5px; font-weight: 600; }
  .chip .hex { padding: 0 5px 6px; font-size: 10px; color: #a3a3a3; font-family: ui-monospace, monospace; }
  .specimen { display: flex; flex-direction: column; gap: 6px; padding: 12px; }
  .display { font-family: Georgia, "Times New Roman", serif; font-size: 20px; font-weight: 300; line-height: 1.2; color: #f2efe9; }
  .specimen .body { color: #a3a3a3; font-size: 11px; }
  .shots { display: grid; grid-template-columns: repeat(auto-fit, minmax(90px, 1fr)); gap: 2px; }
  .shot { display: flex; flex-direction: column; }
  .shot svg { display: block; width: 100%; height: 70px; }
  .caption { padding: 4px 6px 6px; font-size: 10.5px; color: #a3a3a3; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
  .frame-note .frame-body { background: none; box-shadow: none; }
  .sticky { display: block; min-height: 76px; padding: 10px; border-radius: 2px; color: #262016; font-size: 12.5px; line-height: 1.35; box-shadow: 0 2px 6px #0009; transform: rotate(-1.2deg); }
  .mark { display: flex; flex-wrap: wrap; align-items: center; align-content: center; justify-content: center; gap: 4px 8px; min-height: 84px; padding: 0 10px; }
  .mark svg { flex: none; width: 40px; height: 26px; }
  .wordmark { font-size: 15px; font-weight: 600; letter-spacing: 0.06em; color: #f2efe9; }`;
  return { css, html: `<div class="board">${html}</div>` };
}
