// The documents the widget Markdown benchmark renders, kept free of the page
// so the same text can be timed in another script engine.

const LANGUAGES = ["ts", "python", "bash", "json", "rust", "html", "go", "swift"];
const CODE: Record<string, string> = {
  ts: 'export async function load(id: string): Promise<Record<string, number>> {\n  const answer = await fetch(`/api/items/${id}`); // one call\n  if (!answer.ok) throw new Error("failed: " + answer.status);\n  return (await answer.json()) as Record<string, number>;\n}',
  python: "def total(lines: list) -> float:\n    # hours times the rate\n    return sum(l['hours'] * 95.0 for l in lines if l.get('billable'))\n\nclass Invoice:\n    pass",
  bash: '#!/bin/sh\nset -eu\nfor f in build/*.tar.gz; do\n  echo "uploading $f"\n  curl -sf -T "$f" https://uploads.example.com/\ndone',
  json: '{\n  "zone": "tidewater",\n  "ttl": 3600,\n  "purge": true,\n  "origins": ["a.example", "b.example"],\n  "weight": -1.5e2\n}',
  rust: 'fn parse(input: &str) -> Result<Vec<u32>, String> {\n    input.split(\',\').map(|s| s.trim().parse::<u32>().map_err(|e| e.to_string())).collect()\n}',
  html: '<!-- header -->\n<section class="hero">\n  <h1>Northwind</h1>\n  <a href="/start">Start</a>\n</section>',
  go: 'func main() {\n\tfor i := 0; i < 10; i++ {\n\t\tfmt.Println("tick", i) /* log */\n\t}\n}',
  swift: 'struct Tile: Identifiable {\n    let id: String\n    var size: Int = 2\n    func area() -> Int { return size * size }\n}',
};

const PROSE =
  "Plans drift when people are **offline**, and boards are *hard to share* outside the team. See the [brief](https://docs.example.com/brief) " +
  "or https://status.example.com for details; `sync` runs ~~hourly~~ every five minutes.";

// A document of about `bytes` characters holding `blocks` code blocks, with
// every other kind of block between them.
export function makeDocument(bytes: number, blocks: number): string {
  const parts: string[] = [];
  let size = 0;
  const per = bytes / blocks;
  for (let b = 0; b < blocks; b++) {
    const language = LANGUAGES[b % LANGUAGES.length]!;
    const section = [`## Section ${b + 1}`, "", `\`\`\`${language}`, CODE[language], "```", ""];
    let length = section.join("\n").length;
    let p = 0;
    while (length < per) {
      const piece =
        p % 5 === 0 ? `- item ${p} with *emphasis*\n- another item\n` :
        p % 5 === 1 ? "| Name | Value |\n|:--|--:|\n| a | 1 |\n| b | 2 |\n" :
        p % 5 === 2 ? `> ${PROSE}\n` :
        p % 5 === 3 ? `1. first\n2. second\n` : `${PROSE}\n`;
      section.push(piece);
      length += piece.length + 1;
      p++;
    }
    const text = section.join("\n");
    parts.push(text);
    size += text.length + 1;
  }
  return parts.join("\n").slice(0, Math.max(bytes, size));
}

// About `bytes` characters of what once made the link rules backtrack:
// one long run of "[" before a link, a run of "![" before an image, and a
// run of labels whose address never closes.
export function makeBracketDocument(bytes: number): string {
  const third = Math.floor(bytes / 3);
  return [
    "[".repeat(third) + "] see the [brief](https://docs.example.com/brief)",
    "chart: " + "![".repeat(Math.floor(third / 2)) + " ![trend](/charts/trend.png)",
    "[a](".repeat(Math.floor(third / 4)) + " unclosed",
  ].join("\n\n");
}
