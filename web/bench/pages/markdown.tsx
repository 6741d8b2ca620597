// Mounts the real WidgetMarkdown and, as the peer, marked's HTML inserted
// in one step, on the same text; the benchmark drives both from outside.
import { marked } from "marked";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { WidgetMarkdown } from "../../src/widgets/WidgetMarkdown";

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
function makeDocument(bytes: number, blocks: number): string {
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

function timed(insert: (host: HTMLElement) => void): number {
  const host = document.createElement("div");
  document.body.appendChild(host);
  const start = performance.now();
  insert(host);
  const elapsed = performance.now() - start;
  host.remove();
  return elapsed;
}

declare global {
  interface Window {
    markdownBench: {
      makeDocument(bytes: number, blocks: number): number;
      ours(): number;
      peer(): number;
    };
  }
}

let text = "";
window.markdownBench = {
  makeDocument(bytes, blocks) {
    text = makeDocument(bytes, blocks);
    return text.length;
  },
  ours: () =>
    timed((host) => {
      const root = createRoot(host);
      flushSync(() => root.render(<WidgetMarkdown text={text} />));
      root.unmount();
    }),
  peer: () =>
    timed((host) => {
      host.innerHTML = marked.parse(text, { async: false });
    }),
};
