import { escapeHtml } from "./escape";
import { codeLanguage, languageRules, type LanguageRules } from "./languages";

const PUNCTUATION = new Set("{}()[].,;:+-*/%=!<>|&?");
const JSON_PUNCTUATION = new Set("{}()[].,;:");
const CAPITALISED = /^[A-Z][A-Za-z0-9_$]*$/;

const isDigit = (c: string | undefined) => c !== undefined && c >= "0" && c <= "9";
const isLetter = (c: string | undefined) => c !== undefined && ((c >= "a" && c <= "z") || (c >= "A" && c <= "Z"));
const isHex = (c: string | undefined) => isDigit(c) || (c !== undefined && ((c >= "a" && c <= "f") || (c >= "A" && c <= "F")));
const startsWord = (c: string | undefined) => isLetter(c) || c === "_" || c === "$";
const inWord = (c: string | undefined) => startsWord(c) || isDigit(c) || c === "-";

// Collects the output: runs of plain text are escaped in one piece.
class Output {
  private parts: string[] = [];
  private plainFrom = 0;

  constructor(private code: string) {}

  span(className: string, from: number, to: number): number {
    this.plainUpTo(from);
    this.parts.push(`<span class="${className}">${escapeHtml(this.code.slice(from, to))}</span>`);
    this.plainFrom = to;
    return to;
  }

  finish(): string {
    this.plainUpTo(this.code.length);
    return this.parts.join("");
  }

  private plainUpTo(to: number): void {
    if (this.plainFrom < to) this.parts.push(escapeHtml(this.code.slice(this.plainFrom, to)));
    this.plainFrom = to;
  }
}

function lineEnd(code: string, from: number): number {
  const end = code.indexOf("\n", from);
  return end === -1 ? code.length : end;
}

function through(code: string, from: number, close: string): number {
  const end = code.indexOf(close, from);
  return end === -1 ? code.length : end + close.length;
}

// A backslash skips the character after it; an unclosed string runs to the end.
function stringEnd(code: string, from: number): number {
  const quote = code[from];
  for (let i = from + 1; i < code.length; i++) {
    if (code[i] === "\\") i++;
    else if (code[i] === quote) return i + 1;
  }
  return code.length;
}

function digitsEnd(code: string, from: number): number {
  let i = from;
  while (isDigit(code[i])) i++;
  return i;
}

function numberEnd(code: string, from: number, exponentAnyCase: boolean): number {
  let i = digitsEnd(code, from);
  if (code[i] === "." && isDigit(code[i + 1])) i = digitsEnd(code, i + 1);
  const e = code[i];
  if (e === "e" || (exponentAnyCase && e === "E")) {
    const sign = code[i + 1] === "+" || code[i + 1] === "-" ? 1 : 0;
    if (isDigit(code[i + 1 + sign])) i = digitsEnd(code, i + 1 + sign);
  }
  return i;
}

function codeNumberEnd(code: string, from: number): number {
  if (code[from] === "0" && code[from + 1] === "x" && isHex(code[from + 2])) {
    let i = from + 2;
    while (isHex(code[i])) i++;
    return i;
  }
  return numberEnd(code, from, false);
}

function wordClass(code: string, from: number, to: number, rules: LanguageRules): string | null {
  const word = code.slice(from, to);
  if (rules.keywords.has(word)) return "mh-keyword";
  if (rules.types.has(word) || CAPITALISED.test(word)) return "mh-type";
  if (code[from - 1] === "." || code[to] === ":") return "mh-property";
  let i = to;
  while (code[i] === " " || code[i] === "\t") i++;
  return code[i] === "(" ? "mh-function" : null;
}

function highlightWith(code: string, rules: LanguageRules): string {
  const out = new Output(code);
  let i = 0;
  while (i < code.length) {
    const c = code[i]!;
    const next = code[i + 1];
    if ((c === "/" && next === "/") || (c === "#" && rules.hashComments)) i = out.span("mh-comment", i, lineEnd(code, i));
    else if (c === "/" && next === "*") i = out.span("mh-comment", i, through(code, i + 2, "*/"));
    else if (rules.htmlComments && code.startsWith("<!--", i)) i = out.span("mh-comment", i, through(code, i + 4, "-->"));
    else if (c === '"' || c === "'" || (c === "`" && rules.backtickStrings)) i = out.span("mh-string", i, stringEnd(code, i));
    else if (isDigit(c) && !startsWord(code[i - 1])) i = out.span("mh-number", i, codeNumberEnd(code, i));
    else if (startsWord(c)) {
      let end = i + 1;
      while (inWord(code[end])) end++;
      const className = wordClass(code, i, end, rules);
      i = className === null ? end : out.span(className, i, end);
    } else if (PUNCTUATION.has(c)) i = out.span("mh-punctuation", i, i + 1);
    else i++;
  }
  return out.finish();
}

function highlightJson(code: string): string {
  const out = new Output(code);
  let i = 0;
  while (i < code.length) {
    const c = code[i]!;
    if (c === '"') {
      const end = stringEnd(code, i);
      let after = end;
      while (after < code.length && /\s/.test(code[after]!)) after++;
      i = out.span(code[after] === ":" ? "mh-property" : "mh-string", i, end);
    } else if (isDigit(c) || (c === "-" && isDigit(code[i + 1]))) {
      i = out.span("mh-number", i, numberEnd(code, c === "-" ? i + 1 : i, true));
    } else if (startsWord(c) || isDigit(c)) {
      let end = i + 1;
      while (startsWord(code[end]) || isDigit(code[end])) end++;
      const word = code.slice(i, end);
      i = word === "true" || word === "false" || word === "null" ? out.span("mh-keyword", i, end) : end;
    } else if (JSON_PUNCTUATION.has(c)) i = out.span("mh-punctuation", i, i + 1);
    else i++;
  }
  return out.finish();
}

export function highlightCode(code: string, info?: string): string {
  const language = codeLanguage(info);
  return language === "json" ? highlightJson(code) : highlightWith(code, languageRules(language));
}
