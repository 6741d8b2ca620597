import { isImageAddress } from "./escape";

export type Alignment = "left" | "center" | "right";

export type Block =
  | { kind: "paragraph"; content: string }
  | { kind: "heading"; level: number; content: string }
  | { kind: "code"; content: string; language?: string }
  | { kind: "list"; items: string[]; ordered: boolean; start: number }
  | { kind: "table"; headers: string[]; rows: string[][]; alignments: Alignment[] }
  | { kind: "hr" }
  | { kind: "blockquote"; children: Block[] }
  | { kind: "image"; alt: string; url: string };

// Quotes inside quotes are parsed by recursion; beyond this depth a line of
// ">" marks is shown as text instead of exhausting the stack.
const MAX_QUOTE_DEPTH = 24;

const RULE = /^\s*([-*_])\s*(?:\1\s*){2,}$/;
const TABLE_DIVIDER = /^[\s|:-]+$/;
const HEADING = /^(#{1,6})[ \t]+(.+)$/;
const BULLET = /^[-\u2022][ \t]/;
const NUMBERED = /^\d+\.[ \t]+(.+)$/;
const IMAGE_LINE = /^!\[([^\]]*)\]\((.*)\)$/;

export function splitTableLine(line: string): string[] {
  let inner = line.trim();
  if (inner.startsWith("|")) inner = inner.slice(1);
  if (inner.endsWith("|")) inner = inner.slice(0, -1);
  return inner.split("|").map((cell) => cell.trim());
}

function alignmentOf(cell: string): Alignment {
  if (cell.startsWith(":") && cell.endsWith(":")) return "center";
  return cell.endsWith(":") ? "right" : "left";
}

export function parseBlocks(text: string): Block[] {
  return parseLines(text.split("\n"), 0);
}

function parseLines(lines: string[], depth: number): Block[] {
  const blocks: Block[] = [];
  let fence: { lines: string[]; language?: string } | null = null;
  let items: string[] = [];
  let ordered = false;
  // Ordered numbering runs on across blank lines and paragraphs; the digits
  // written in the source are not used.
  let count = 0;

  const flush = () => {
    if (items.length === 0) return;
    blocks.push({ kind: "list", items, ordered, start: ordered ? count - items.length : 0 });
    items = [];
  };

  for (let i = 0; i < lines.length; i++) {
    const line = lines[i]!;
    if (line.startsWith("```")) {
      if (fence) {
        blocks.push({ kind: "code", content: fence.lines.join("\n"), language: fence.language });
        fence = null;
      } else {
        flush();
        count = 0;
        const language = line.slice(3).trim();
        fence = { lines: [], language: language === "" ? undefined : language };
      }
      continue;
    }
    if (fence) {
      fence.lines.push(line);
      continue;
    }
    if (RULE.test(line)) {
      flush();
      count = 0;
      blocks.push({ kind: "hr" });
      continue;
    }
    if (line.startsWith(">") && depth < MAX_QUOTE_DEPTH) {
      flush();
      count = 0;
      const quoted: string[] = [];
      while (i < lines.length && lines[i]!.startsWith(">")) {
        quoted.push(lines[i]!.replace(/^> ?/, ""));
        i++;
      }
      i--;
      blocks.push({ kind: "blockquote", children: parseLines(quoted, depth + 1) });
      continue;
    }
    if (line.startsWith("|") && i + 1 < lines.length && TABLE_DIVIDER.test(lines[i + 1]!)) {
      flush();
      count = 0;
      const headers = splitTableLine(line);
      const given = splitTableLine(lines[i + 1]!).map(alignmentOf);
      const alignments = headers.map((_, c) => given[c] ?? "left");
      const rows: string[][] = [];
      i += 2;
      while (i < lines.length && lines[i]!.startsWith("|")) rows.push(splitTableLine(lines[i++]!));
      i--;
      blocks.push({ kind: "table", headers, rows, alignments });
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      flush();
      count = 0;
      blocks.push({ kind: "heading", level: heading[1]!.length, content: heading[2]! });
      continue;
    }
    if (BULLET.test(line)) {
      if (ordered && items.length > 0) flush();
      ordered = false;
      items.push(line.slice(2));
      continue;
    }
    const numbered = NUMBERED.exec(line);
    if (numbered) {
      if (!ordered && items.length > 0) flush();
      ordered = true;
      count++;
      items.push(numbered[1]!);
      continue;
    }
    if (line.trim() === "") {
      flush();
      continue;
    }
    const trimmed = line.trim();
    const image = IMAGE_LINE.exec(trimmed);
    if (image || isImageAddress(trimmed)) {
      flush();
      count = 0;
      blocks.push(image ? { kind: "image", alt: image[1]!, url: image[2]! } : { kind: "image", alt: "", url: trimmed });
      continue;
    }
    flush();
    blocks.push({ kind: "paragraph", content: line });
  }
  flush();
  if (fence && fence.lines.length > 0) blocks.push({ kind: "code", content: fence.lines.join("\n"), language: fence.language });
  return blocks;
}
