import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { renderMarkdown } from "../src/widgets/markdown/render";
import { highlightCode } from "../src/widgets/markdown/highlightCode";

const html = (text: string) => renderMarkdown(text);

describe("widget markdown blocks", () => {
  it.each([
    ["paragraphs, one per line", "a\nb", "<p>a</p><p>b</p>"],
    ["headings of every level", "# one\n###### six\n####### seven", "<h1>one</h1><h6>six</h6><p>####### seven</p>"],
    ["a rule of three marks, blanks allowed", "***\n- - -\n__", "<hr><hr><p>__</p>"],
    ["a star item is a paragraph", "* item", "<p>* item</p>"],
    ["bullets, both signs", "- a\n\u2022 b", "<ul><li>a</li><li>b</li></ul>"],
    ["bullet then number makes two lists", "- a\n1. b", '<ul><li>a</li></ul><ol start="1"><li>b</li></ol>'],
    ["a single numbered line starts at 1", "5. five", '<ol start="1"><li>five</li></ol>'],
    ["the count runs on over a blank line", "1. a\n2. b\n\n3. c", '<ol start="1"><li>a</li><li>b</li></ol><ol start="3"><li>c</li></ol>'],
    ["and over a paragraph", "1. a\ntext\n1. b", '<ol start="1"><li>a</li></ol><p>text</p><ol start="2"><li>b</li></ol>'],
    ["a heading restarts it", "1. a\n2. b\n# h\n3. c", '<ol start="1"><li>a</li><li>b</li></ol><h1>h</h1><ol start="1"><li>c</li></ol>'],
    ["a fence restarts it", "1. a\n```\nx\n```\n1. b", '<ol start="1"><li>a</li></ol><pre class="markdown-code" data-lang=""><code>x</code></pre><ol start="1"><li>b</li></ol>'],
    ["a quote, nested", "> a\n>> b\nc", "<blockquote><p>a</p><blockquote><p>b</p></blockquote></blockquote><p>c</p>"],
    ["an image line", "![Cat](https://x/c.png)", '<figure class="markdown-image-frame"><img class="markdown-image" src="https://x/c.png" alt="Cat" loading="lazy" decoding="async"><figcaption>Cat</figcaption></figure>'],
    ["a bare image address", "  ./a/b.JPG?x=1  ", '<figure class="markdown-image-frame"><img class="markdown-image" src="./a/b.JPG?x=1" alt="" loading="lazy" decoding="async"></figure>'],
    ["an unsafe image line keeps no source", "![x](javascript:alert(1))", '<figure class="markdown-image-frame"><img class="markdown-image" src="" alt="x" loading="lazy" decoding="async"><figcaption>x</figcaption></figure>'],
    ["an unclosed fence with content", "```py\nx = 1", '<pre class="markdown-code" data-lang="py"><code class="language-python">x <span class="mh-punctuation">=</span> <span class="mh-number">1</span></code></pre>'],
    ["an unclosed fence without content", "```js", ""],
    ["a fence keeps markdown as text", "```\n# [a](b)\n```", '<pre class="markdown-code" data-lang=""><code># <span class="mh-punctuation">[</span>a<span class="mh-punctuation">]</span><span class="mh-punctuation">(</span>b<span class="mh-punctuation">)</span></code></pre>'],
  ])("%s", (_, source, expected) => {
    expect(html(source)).toBe(expected);
  });

  it("reads a table with its alignments, padding missing ones", () => {
    const out = html("| L | C | R | D |\n|:--|:-:|--:|\n| 1 | *2* | 3 |\n|x|\nafter");
    expect(out).toBe(
      '<div class="markdown-table-wrap"><table><thead><tr>' +
        '<th style="text-align:left">L</th><th style="text-align:center">C</th><th style="text-align:right">R</th><th style="text-align:left">D</th>' +
        "</tr></thead><tbody>" +
        '<tr><td style="text-align:left">1</td><td style="text-align:center"><em>2</em></td><td style="text-align:right">3</td></tr>' +
        '<tr><td style="text-align:left">x</td></tr>' +
        "</tbody></table></div><p>after</p>",
    );
  });

  it("shows a pipe line without a divider as a paragraph", () => {
    expect(html("| a |\ntext")).toBe("<p>| a |</p><p>text</p>");
  });
});

describe("widget markdown inline rules", () => {
  it.each([
    ["strong emphasis", "***a*** **b** *c*", "<p><strong><em>a</em></strong> <strong>b</strong> <em>c</em></p>"],
    ["strike and code", "~~x~~ `y`", "<p><del>x</del> <code>y</code></p>"],
    ["emphasis runs before code", "`*a*`", "<p><code><em>a</em></code></p>"],
    ["a safe link", "[site](https://a.example/?q=1&r=2)", '<p><a href="https://a.example/?q=1&amp;r=2" target="_blank" rel="noopener">site</a></p>'],
    ["a javascript link is its bare label", "[go](javascript:alert(1))", "<p>go)</p>"],
    ["an unsafe image renders nothing", "see ![x](javascript:x) end", "<p>see  end</p>"],
    ["an inline image", "a ![pic](/i.png) b", '<p>a <img src="/i.png" alt="pic" class="markdown-image" loading="lazy" decoding="async"> b</p>'],
    ["a bare address after a blank or bracket", "go https://a.example/x and (http://b.example)", '<p>go <a href="https://a.example/x" target="_blank" rel="noopener">https://a.example/x</a> and (<a href="http://b.example)" target="_blank" rel="noopener">http://b.example)</a></p>'],
    ["a bare address inside a word stays text", "xhttps://a.example", "<p>xhttps://a.example</p>"],
    ["text is escaped", `<b>"'&`, "<p>&lt;b&gt;&quot;&#039;&amp;</p>"],
  ])("%s", (_, source, expected) => {
    expect(html(source)).toBe(expected);
  });
});

describe("widget markdown links among brackets", () => {
  const link = (address: string, label: string) => `<a href="${address}" target="_blank" rel="noopener">${label}</a>`;
  it.each([
    ["a run of brackets stays text", "[[[[[ text", "<p>[[[[[ text</p>"],
    ["a label runs to the first closing bracket", "[[a](https://x/)]", `<p>${link("https://x/", "[a")}]</p>`],
    ["a bracket inside a label that is not a link", "[a [b] c](https://x/)", `<p>[a [b] c](${link("https://x/)", "https://x/)")}</p>`],
    ["a link right after a bracket run takes the run", "[[[[[[x](https://x/)", `<p>${link("https://x/", "[[[[[x")}</p>`],
    ["a link after a closed bracket run", "[[[[[] [x](https://x/)", `<p>[[[[[] ${link("https://x/", "x")}</p>`],
    ["an image after a run of image openers", "see ![![![ ![p](/i.png)", '<p>see <img src="/i.png" alt="![![ ![p" class="markdown-image" loading="lazy" decoding="async"></p>'],
    ["openers whose address never closes", "[a]([a]([a](x", "<p>[a]([a]([a](x</p>"],
    ["links in a row, an unsafe one bare", "[a](https://x/) [b](/y) [c](javascript:z)", `<p>${link("https://x/", "a")} ${link("/y", "b")} c</p>`],
  ])("%s", (_, source, expected) => {
    expect(html(source)).toBe(expected);
  });

  // Each of these once cost time that grew with the square of its length.
  it.each([
    ["a run of openers", "[".repeat(100_000), ""],
    ["a run of image openers", "![".repeat(50_000), ""],
    ["labels whose address never closes", "[a](".repeat(25_000), ""],
    ["a link after a long run", "[".repeat(50_000) + "] [x](https://x/)", link("https://x/", "x")],
  ])("%s renders in linear time", (_, source, tail) => {
    const started = performance.now();
    const rendered = html(source);
    expect(performance.now() - started).toBeLessThan(1_000);
    expect(rendered.endsWith(`${tail}</p>`)).toBe(true);
  });
});

// Inputs that would run script if one rule rewrote another rule's markup or
// an address were escaped twice or not at all.
describe("hostile widget markdown", () => {
  it.each([
    ["an address in an image's alternative text", "see ![x https://a/onerror=alert(1)//](https://b/i.png)"],
    ["the same as a line of its own", "![x https://a/onerror=alert(1)//](https://b/i.png)"],
    ["an address in a link's address", "[x](https://a/ https://b/onmouseover=alert(1)//)"],
    ["an address in a bracket inside a link", "[a](https://x/(https://y/onclick=alert(1)//)"],
    ["quotes in an image address", `![a](https://x/"onerror="alert(1).png)`],
    ["quotes in a link address", `[a](https://x/"onclick="alert(1))`],
    ["a backtick in an address", "[a](https://x/`onclick=alert(1)`)"],
    ["raw tags", "<img src=x onerror=alert(1)><script>alert(1)</script>"],
    ["a tag in a heading and a cell", "# <svg onload=alert(1)>\n| <a> |\n|-|\n| <b onclick=x> |"],
    ["a data address that is not an image", "[x](data:text/html,<script>alert(1)</script>)"],
    ["a vbscript and a spaced javascript address", "[a]( javascript:alert(1)) [b](vbscript:x) ![c](JAVASCRIPT:x)"],
    ["the private marks of the renderer", "\uE0000\uE001 ![a](https://x/\uE0000\uE001.png)"],
    ["an image inside a link", "[![a https://x/onerror=alert(1)//](https://b/i.png)](https://c/)"],
  ])("%s stays inert", (_, source) => {
    expectInert(html(source));
  });

  it.each([
    ["[a](https://x/?a=1&b=2)", "href", "https://x/?a=1&b=2"],
    ["[a](https://x/?a=1&amp;b=2)", "href", "https://x/?a=1&amp;b=2"],
    ["see https://x/?a=1&b='2'", "href", "https://x/?a=1&b='2'"],
    ["![a](https://x/i.png?a&b)", "src", "https://x/i.png?a&b"],
    ["![a&amp;\"b](https://x/i.png)", "alt", 'a&amp;"b'],
  ])("escapes each address once: %s", (source, attribute, value) => {
    expect(parse(html(source)).querySelector(`[${attribute}]`)!.getAttribute(attribute)).toBe(value);
  });

  it("keeps the image's alternative text whole", () => {
    const doc = parse(html("see ![x https://a/onerror=alert(1)//](https://b/i.png)"));
    const img = doc.querySelector("img")!;
    expect(img.getAttribute("alt")).toBe("x https://a/onerror=alert(1)//");
    expect(img.getAttribute("src")).toBe("https://b/i.png");
    expect(doc.querySelectorAll("a")).toHaveLength(0);
  });

  it("holds for any text: only the listed elements and attributes, no script", () => {
    const piece = fc.constantFrom(
      "*", "**", "***", "~~", "`", "![", "[", "](", ")", "(", " ", "\n", "# ", "- ", "1. ", "> ", "| ", "|-|\n", "```",
      '"', "'", "<", ">", "&", "&amp;", "&quot;", "=", "/", "onerror=", "alert(1)", "javascript:", "https://a/", "http://", "data:image/", ".png",
      "\uE000", "\uE001", "0", "x",
    );
    const address = fc.oneof(
      fc.constantFrom("https://b/i.png", "/x", "javascript:alert(1)", "data:text/html,x", " https://a/ https://c/"),
      fc.array(piece, { maxLength: 4 }).map((p) => "https://a/" + p.join("")),
    );
    // Markdown-shaped text, so images, links and emphasis nest inside each
    // other far more often than in random characters.
    const { text } = fc.letrec<{ text: string }>((tie) => ({
      text: fc.oneof(
        { depthSize: "small", withCrossShrink: true },
        fc.array(fc.oneof(piece, fc.string({ maxLength: 4 })), { maxLength: 6 }).map((p) => p.join("")),
        fc.tuple(tie("text"), address).map(([alt, a]) => `![${alt}](${a})`),
        fc.tuple(tie("text"), address).map(([label, a]) => `[${label}](${a})`),
        fc.tuple(fc.constantFrom("*", "**", "***", "~~", "`", "# ", "> ", "| "), tie("text")).map(([m, t]) => m + t + m.trim()),
        fc.array(tie("text"), { maxLength: 4 }).map((parts) => parts.join(" ")),
      ),
    }));
    fc.assert(fc.property(text, (source) => expectInert(html(source))), { numRuns: 300 });
  }, 30_000);
});

const ELEMENTS: Record<string, string[]> = {
  P: [], H1: [], H2: [], H3: [], H4: [], H5: [], H6: [], HR: [], BLOCKQUOTE: [], UL: [], LI: [], STRONG: [], EM: [], DEL: [],
  OL: ["start"],
  PRE: ["class", "data-lang"],
  CODE: ["class"],
  SPAN: ["class"],
  DIV: ["class"],
  TABLE: [], THEAD: [], TBODY: [], TR: [],
  TH: ["style"], TD: ["style"],
  FIGURE: ["class"], FIGCAPTION: [],
  IMG: ["src", "alt", "class", "loading", "decoding"],
  A: ["href", "target", "rel"],
};
const ADDRESS = /^(?:https?:|data:image\/|blob:|\/|\.\/|\.\.\/|$)/i;

function parse(markup: string): HTMLElement {
  const host = document.createElement("div");
  host.innerHTML = markup;
  return host;
}

function expectInert(markup: string): void {
  for (const element of parse(markup).querySelectorAll("*")) {
    const allowed = ELEMENTS[element.tagName];
    expect(allowed, `element ${element.tagName} in ${markup}`).toBeDefined();
    for (const attribute of element.attributes) {
      expect(allowed, `attribute ${attribute.name} on ${element.tagName} in ${markup}`).toContain(attribute.name);
      if (attribute.name === "href" || attribute.name === "src") expect(attribute.value, markup).toMatch(ADDRESS);
      if (attribute.name === "style") expect(attribute.value).toMatch(/^text-align:(left|center|right)$/);
    }
  }
}

describe("highlightCode", () => {
  const spans = (code: string, info: string) =>
    [...parse(highlightCode(code, info)).querySelectorAll("span")].map((s) => `${s.className.slice(3)}:${s.textContent}`);

  it.each([
    ["typescript knows string as a type", "let s: string", "ts", ["keyword:let", "property:s", "punctuation::", "type:string"]],
    ["javascript leaves it plain", "string", "jsx", []],
    ["unless a call", "string (x)", "js", ["function:string", "punctuation:(", "punctuation:)"]],
    ["or a key", "string: 1", "javascript", ["property:string", "punctuation::", "number:1"]],
    ["after a dot, a property", "a.b", "js", ["punctuation:.", "property:b"]],
    ["a hyphen keeps one word", "foo-bar()", "css", ["function:foo-bar", "punctuation:(", "punctuation:)"]],
    ["a capital word is a type", "Widget MAX x", "rust", ["type:Widget", "type:MAX"]],
    ["hash comments in python", "x # note\ny", "py", ["comment:# note"]],
    ["python keywords and types", "def f(n: int): pass", "python", ["keyword:def", "function:f", "punctuation:(", "property:n", "punctuation::", "type:int", "punctuation:)", "punctuation::", "keyword:pass"]],
    ["a hash is no comment in javascript", "#x", "js", []],
    ["slashes comment everywhere", "a // b", "sh", ["comment:// b"]],
    ["shell keywords", "if x; then fi", "zsh", ["keyword:if", "punctuation:;", "keyword:then", "keyword:fi"]],
    ["block comments across lines", "/* a\nb */c", "go", ["comment:/* a\nb */"]],
    ["an unclosed block comment runs to the end", "/* a\nb", "c", ["comment:/* a\nb"]],
    ["html comments", "<!-- x\n--><div>", "xml", ["comment:<!-- x\n-->", "punctuation:<", "keyword:div", "punctuation:>"]],
    ["strings across lines with escapes", '"a\\"b\nc" d', "rs", ['string:"a\\"b\nc"']],
    ["backtick strings, not in markdown", "`a` x", "md", []],
    ["backtick strings elsewhere", "`a`", "ts", ["string:`a`"]],
    ["numbers: hex, fraction, exponent", "0xFF 1.5e-3 x1", "swift", ["number:0xFF", "number:1.5e-3"]],
    ["a digit after a letter is in the word", "_9 $1", "js", []],
    ["generic sets for unknown languages", "func nil Dict", "kotlin", ["keyword:func", "keyword:nil", "type:Dict"]],
    ["a language named like an object key", "constructor", "constructor", []],
    ["json keys, values and words", '{"k" : "v", "n": -1.5E2, "t": trues}', "json", [
      "punctuation:{", 'property:"k"', "punctuation::", 'string:"v"', "punctuation:,", 'property:"n"', "punctuation::", "number:-1.5E2",
      "punctuation:,", 'property:"t"', "punctuation::", "punctuation:}",
    ]],
    ["json keywords are whole words", "[true, null,false]", "json", ["punctuation:[", "keyword:true", "punctuation:,", "keyword:null", "punctuation:,", "keyword:false", "punctuation:]"]],
  ])("%s", (_, code, info, expected) => {
    expect(spans(code, info)).toEqual(expected);
  });

  it("keeps the code's text exactly and escapes it", () => {
    const code = `<a href="x">'&'</a> // <b>`;
    const out = highlightCode(code, "html");
    expect(out).not.toMatch(/<(?!\/?span)/);
    expect(parse(out).textContent).toBe(code);
  });
});
