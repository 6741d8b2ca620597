import { parseBlocks, type Block } from "./blocks";
import { escapeAttribute, escapeHtml, safeAddress } from "./escape";
import { highlightCode } from "./highlightCode";
import { renderInline } from "./inline";
import { codeLanguage } from "./languages";

function renderCode(content: string, language: string | undefined): string {
  const name = codeLanguage(language).replace(/[^a-z0-9_-]/g, "");
  const codeClass = language !== undefined && name !== "" ? ` class="language-${name}"` : "";
  return `<pre class="markdown-code" data-lang="${escapeAttribute(language ?? "")}"><code${codeClass}>${highlightCode(content, language)}</code></pre>`;
}

function renderTable(block: Extract<Block, { kind: "table" }>): string {
  const cell = (tag: string, text: string, column: number) =>
    `<${tag} style="text-align:${block.alignments[column] ?? "left"}">${renderInline(text)}</${tag}>`;
  const head = block.headers.map((h, c) => cell("th", h, c)).join("");
  const body = block.rows.map((row) => `<tr>${row.map((t, c) => cell("td", t, c)).join("")}</tr>`).join("");
  return `<div class="markdown-table-wrap"><table><thead><tr>${head}</tr></thead><tbody>${body}</tbody></table></div>`;
}

function renderImage(alt: string, url: string): string {
  const src = safeAddress(url) ?? "";
  const caption = alt === "" ? "" : `<figcaption>${escapeHtml(alt)}</figcaption>`;
  return `<figure class="markdown-image-frame"><img class="markdown-image" src="${escapeAttribute(src)}" alt="${escapeAttribute(alt)}" loading="lazy" decoding="async">${caption}</figure>`;
}

function renderBlock(block: Block): string {
  switch (block.kind) {
    case "paragraph":
      return `<p>${renderInline(block.content)}</p>`;
    case "heading":
      return `<h${block.level}>${renderInline(block.content)}</h${block.level}>`;
    case "code":
      return renderCode(block.content, block.language);
    case "list": {
      const items = block.items.map((item) => `<li>${renderInline(item)}</li>`).join("");
      return block.ordered ? `<ol start="${block.start + 1}">${items}</ol>` : `<ul>${items}</ul>`;
    }
    case "table":
      return renderTable(block);
    case "hr":
      return "<hr>";
    case "blockquote":
      return `<blockquote>${renderBlocks(block.children)}</blockquote>`;
    case "image":
      return renderImage(block.alt, block.url);
  }
}

function renderBlocks(blocks: Block[]): string {
  return blocks.map(renderBlock).join("");
}

// The inner HTML of a widget's Markdown text: every piece of outside text
// escaped, every address through the safety test.
export function renderMarkdown(text: string): string {
  return renderBlocks(parseBlocks(text));
}
