// Times the widget Markdown renderer on the benchmark's bracket document in
// JavaScriptCore's own shell, the engine of the real window. Built into one
// script; the shell's `print` carries the figures back as one JSON line.
import { renderMarkdown } from "../../src/widgets/markdown/render";
import { makeBracketDocument } from "../pages/markdownDocuments";

declare function print(text: string): void;
declare function preciseTime(): number;

function medianMs(text: string, runs: number): number {
  const times: number[] = [];
  renderMarkdown(text); // warm-up
  for (let i = 0; i < runs; i++) {
    const start = preciseTime();
    renderMarkdown(text);
    times.push((preciseTime() - start) * 1000);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)]!;
}

export function run(bytes: number, runs: number): void {
  const one = medianMs(makeBracketDocument(bytes), runs);
  const two = medianMs(makeBracketDocument(2 * bytes), runs);
  print(JSON.stringify({ one, two }));
}
