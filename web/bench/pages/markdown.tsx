// Mounts the real WidgetMarkdown and, as the peer, marked's HTML inserted
// in one step, on the same text; the benchmark drives both from outside.
import { marked } from "marked";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { WidgetMarkdown } from "../../src/widgets/WidgetMarkdown";
import { makeBracketDocument, makeDocument } from "./markdownDocuments";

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
      makeBracketDocument(bytes: number): number;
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
  makeBracketDocument(bytes) {
    text = makeBracketDocument(bytes);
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
