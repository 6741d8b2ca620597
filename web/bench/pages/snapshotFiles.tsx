// A job snapshot that holds one message with a great many file parts, taken
// the way the chat takes one: the answer's text parsed, its messages read
// and the transcript drawn, while the page's long tasks and long frames are
// recorded. The goal is that none of them holds the main thread long.
import "../../src/index.css";
import "../../src/chat/parts/chatParts.css";
import "../../src/chat/surface/surface.css";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { snapshotMessages } from "../../src/chat/snapshotMessages";
import { ChatMessageList } from "../../src/chat/surface/ChatMessageList";

export type FileKind = "image" | "document";

function snapshotText(files: number, kind: FileKind): string {
  const parts: unknown[] = [{ type: "text", text: "Here is everything the export produced." }];
  for (let i = 0; i < files; i++) parts.push({ type: "file", url: kind === "image" ? `${location.origin}/files/frame-${i}.png` : `${location.origin}/files/page-${i}.txt` });
  const messages = [
    { id: "u1", role: "user", parts: [{ type: "text", text: "Export every frame." }], createdAt: new Date().toISOString() },
    { id: "a1", role: "assistant", parts, createdAt: new Date().toISOString() },
  ];
  return JSON.stringify({ messages, stateHash: `h-${kind}-${files}`, status: "completed" });
}

const root = createRoot(document.getElementById("root")!);
const noop = () => {};
const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
const task = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

interface Measured {
  // The longest task and the longest frame seen from the start of the work
  // until the page settled, in ms (0 when none passed 50 ms).
  longestTask: number;
  longestFrame: number;
  // The work itself, in one task.
  elapsed: number;
  fileViews: number;
}

// Runs `work` in a task of its own and records the long tasks and frames
// from then until the page has drawn what it did.
async function measured(work: () => void): Promise<Measured> {
  // The frame that carried the setup is over before anything is counted,
  // and only entries that begin after that are taken.
  await nextFrame();
  await nextFrame();
  const since = performance.now();
  const tasks: number[] = [];
  const frames: number[] = [];
  const taken = (into: number[]) => (list: PerformanceObserverEntryList) =>
    list.getEntries().forEach((entry) => {
      if (entry.startTime >= since) into.push(entry.duration);
    });
  const observers = [new PerformanceObserver(taken(tasks)), new PerformanceObserver(taken(frames))];
  observers[0]!.observe({ type: "longtask" });
  observers[1]!.observe({ type: "long-animation-frame" });
  await task();
  const start = performance.now();
  work();
  document.querySelector(".quenro-chat-stream")!.getBoundingClientRect();
  const elapsed = performance.now() - start;
  // Let the frames after it be drawn and their entries be delivered.
  for (let i = 0; i < 10; i++) await nextFrame();
  await task();
  observers.forEach((observer) => {
    observer.takeRecords();
    observer.disconnect();
  });
  return { longestTask: Math.max(0, ...tasks), longestFrame: Math.max(0, ...frames), elapsed, fileViews: document.querySelectorAll(".quenro-chat-file").length };
}

// From the answer's text to the drawn transcript: parsed, read and drawn.
async function draw(files: number, kind: FileKind): Promise<Measured & { steps: { parse: number; read: number; draw: number } }> {
  flushSync(() => root.render(<></>));
  const body = snapshotText(files, kind);
  const steps = { parse: 0, read: 0, draw: 0 };
  const result = await measured(() => {
    let at = performance.now();
    const lap = (step: keyof typeof steps) => {
      const now = performance.now();
      steps[step] = now - at;
      at = now;
    };
    const raw = (JSON.parse(body) as { messages: unknown[] }).messages;
    lap("parse");
    const messages = snapshotMessages(raw);
    lap("read");
    flushSync(() => root.render(<ChatMessageList messages={messages} isStreaming={false} emptyHint="" approve={noop} reject={noop} render={() => null} />));
    document.querySelector(".quenro-chat-stream")!.getBoundingClientRect();
    lap("draw");
  });
  return { ...result, steps };
}

// One press on the folded run's "more" button, when there is one.
async function openMore(): Promise<Measured | null> {
  const more = document.querySelector<HTMLButtonElement>(".quenro-chat-fold-more");
  return more === null ? null : measured(() => flushSync(() => more.click()));
}

declare global {
  interface Window {
    snapshotBench: { draw: typeof draw; openMore: typeof openMore };
  }
}

window.snapshotBench = { draw, openMore };
