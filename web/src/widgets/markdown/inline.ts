import { escapeAttribute, escapeHtml, safeAddress, unescapeHtml } from "./escape";

// Inline rules run one after another over a line, as text replacements. A
// tag that a rule writes is set aside and stands in the line as one opaque
// mark ("\uE000", its number, "\uE001"), so no later rule can see or rewrite
// what is inside it: an address in an image's alternative text stays text
// and can never close the attribute it sits in.
const MARK = /\uE000(\d+)\uE001/g;

class Marks {
  readonly tags: string[] = [];

  put(tag: string): string {
    this.tags.push(tag);
    return `\uE000${this.tags.length - 1}\uE001`;
  }

  // The marks inside a piece that becomes an attribute value turn back into
  // their text, so the value carries what the source said and nothing more.
  // Tags never hold marks (every piece that goes into one is spelled
  // first), so one pass also turns the finished line into its markup.
  spell(text: string): string {
    return text.replace(MARK, (_, n: string) => this.tags[Number(n)]!);
  }
}

// Every shortest match of open…close with non-empty content. Once one
// opening finds no close after it, no later one can, so the scan is linear.
function replacePairs(text: string, delimiter: string, render: (content: string) => string): string {
  let out = "";
  let from = 0;
  for (;;) {
    const open = text.indexOf(delimiter, from);
    if (open === -1) break;
    const close = text.indexOf(delimiter, open + delimiter.length + 1);
    if (close === -1) break;
    out += text.slice(from, open) + render(text.slice(open + delimiter.length, close));
    from = close + delimiter.length;
  }
  return from === 0 ? text : out + text.slice(from);
}

// Every opener + label + "](" + address + ")", leftmost first, where the
// label runs to the first "]" after the opener and the address to the first
// ")" after "](". Every opener before a "]" shares that "]", so when it is
// not followed by "(" none of them can match and the scan goes on past it;
// and with no ")" left nothing further can match. Each character is looked
// at a bounded number of times, so runs of "[" cost no more than prose.
function replaceLinks(text: string, opener: "[" | "![", render: (label: string, address: string) => string): string {
  let out = "";
  let from = 0;
  let seek = 0;
  for (;;) {
    const open = text.indexOf(opener, seek);
    if (open === -1) break;
    const close = text.indexOf("]", open + opener.length);
    if (close === -1) break;
    if (text[close + 1] !== "(") {
      seek = close + 1;
      continue;
    }
    const end = text.indexOf(")", close + 2);
    if (end === -1) break;
    out += text.slice(from, open) + render(text.slice(open + opener.length, close), text.slice(close + 2, end));
    from = seek = end + 1;
  }
  return from === 0 ? text : out + text.slice(from);
}

const EMPHASIS = /(?<!\*)\*([^*]+)\*(?!\*)/g;
const CODE = /`([^`]+)`/g;
const BARE_ADDRESS = /(^|[\s(])(https?:\/\/[^\s<"'\uE000\uE001]+)/g;

// The address as the source wrote it (marks spelled, entities undone) when it
// is safe, else null.
function sourceAddress(marks: Marks, escaped: string): string | null {
  return safeAddress(unescapeHtml(marks.spell(escaped)));
}

function linkOpen(address: string): string {
  return `<a href="${escapeAttribute(address)}" target="_blank" rel="noopener">`;
}

export function renderInline(source: string): string {
  const marks = new Marks();
  const wrap = (tag: string) => (content: string) => marks.put(`<${tag}>`) + content + marks.put(`</${tag}>`);
  let text = escapeHtml(source);
  text = replacePairs(text, "***", (c) => marks.put("<strong><em>") + c + marks.put("</em></strong>"));
  text = replacePairs(text, "**", wrap("strong"));
  text = text.replace(EMPHASIS, (_, c: string) => wrap("em")(c));
  text = replacePairs(text, "~~", wrap("del"));
  text = text.replace(CODE, (_, c: string) => wrap("code")(c));
  text = replaceLinks(text, "![", (alt, address) => {
    const safe = sourceAddress(marks, address);
    if (safe === null) return "";
    const altText = unescapeHtml(marks.spell(alt));
    return marks.put(
      `<img src="${escapeAttribute(safe)}" alt="${escapeAttribute(altText)}" class="markdown-image" loading="lazy" decoding="async">`,
    );
  });
  text = replaceLinks(text, "[", (label, address) => {
    const safe = sourceAddress(marks, address);
    return safe === null ? label : marks.put(linkOpen(safe)) + label + marks.put("</a>");
  });
  text = text.replace(BARE_ADDRESS, (whole, lead: string, address: string) => {
    const safe = sourceAddress(marks, address);
    return safe === null ? whole : lead + marks.put(linkOpen(safe)) + address + marks.put("</a>");
  });
  return marks.spell(text);
}
