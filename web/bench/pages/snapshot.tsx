// Job snapshots taken the way the chat takes one: the answer read as it
// arrives, its messages kept and the transcript drawn, while the page's long
// tasks and long frames are recorded: one message with a great many file
// parts, one text part of megabytes, and answers of hundreds of megabytes.
// The goal is that none of them holds the main thread long.
import "../../src/index.css";
import "../../src/chat/parts/chatParts.css";
import "../../src/chat/surface/surface.css";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { readSnapshotAnswer } from "../../src/chat/snapshotAnswer";
import { ChatMessageList } from "../../src/chat/surface/ChatMessageList";

export type FileKind = "image" | "document";

function filesSnapshot(files: number, kind: FileKind): string {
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
  // The work itself, from its start until it is drawn.
  elapsed: number;
  fileViews: number;
}

// Runs `work` in a task of its own and records the long tasks and frames
// from then until the page has drawn what it did.
async function measured(work: () => void | Promise<void>): Promise<Measured> {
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
  await work();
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

const encoder = new TextEncoder();

// An answer that arrives in pieces of 64 KiB, as a socket hands them over,
// made piece by piece as it is read, so an answer of hundreds of megabytes
// is never held whole.
function answerOf(pieces: Iterator<string>): Response {
  let pending = new Uint8Array(0);
  const stream = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (pending.byteLength < 65_536) {
        const texts: string[] = [];
        let chars = 0;
        for (let next = pieces.next(); !next.done; next = chars < 65_536 ? pieces.next() : { done: true, value: undefined }) {
          texts.push(next.value);
          chars += next.value.length;
        }
        const bytes = encoder.encode(texts.join(""));
        const joined = new Uint8Array(pending.byteLength + bytes.byteLength);
        joined.set(pending);
        joined.set(bytes, pending.byteLength);
        pending = joined;
      }
      if (pending.byteLength === 0) return controller.close();
      controller.enqueue(pending.slice(0, 65_536));
      pending = pending.slice(65_536);
    },
  });
  return new Response(stream);
}

function* whole(text: string): Iterator<string> {
  for (let at = 0; at < text.length; at += 1 << 20) yield text.slice(at, at + (1 << 20));
}

const PARAGRAPH = "The signup funnel lost most visitors between the **pricing page** and the form, while mobile visitors left twice as often as those on a desk. ";

// Paragraphs of Markdown, about `chars` characters of them.
function reply(chars: number, seed: number): string {
  const paragraph = `${PARAGRAPH.repeat(4)}(${seed})\n\n`;
  return paragraph.repeat(Math.max(1, Math.ceil(chars / paragraph.length)));
}

export type LargeKind = "one-part" | "long-messages" | "short-messages";

// A snapshot of about `megabytes` MB: one text part that big, or messages
// of 100 kB, or of 200 bytes, each as JSON writes it.
function* largeSnapshot(kind: LargeKind, megabytes: number): Iterator<string> {
  const total = megabytes * 1_000_000;
  const createdAt = new Date().toISOString();
  yield `{"stateHash":"h-${kind}-${megabytes}","status":"completed","messages":[`;
  if (kind === "one-part") {
    yield JSON.stringify({ id: "u1", role: "user", parts: [{ type: "text", text: "Write the whole report." }], createdAt });
    yield ",";
    yield JSON.stringify({ id: "a1", role: "assistant", parts: [{ type: "text", text: reply(total, 1) }], createdAt });
  } else {
    const each = kind === "long-messages" ? 100_000 : 120;
    const count = Math.ceil(total / (each + 80));
    for (let i = 0; i < count; i++) {
      const role = i % 2 === 0 ? "user" : "assistant";
      yield `${i === 0 ? "" : ","}${JSON.stringify({ id: `m${i}`, role, parts: [{ type: "text", text: kind === "long-messages" ? reply(each, i) : `Step ${i}: ${PARAGRAPH.slice(0, each - 12)}` }], createdAt })}`;
    }
  }
  yield "]}";
}

interface Drawn extends Measured {
  // The reading and the drawing, from start to end (the reading in many tasks).
  read: number;
  draw: number;
  messages: number;
  note: string | null;
}

// From the answer to the drawn transcript: read as the chat reads it and drawn.
async function shown(answer: Response): Promise<Drawn> {
  flushSync(() => root.render(<></>));
  let messages = 0;
  let read = 0;
  let draw = 0;
  const result = await measured(async () => {
    const start = performance.now();
    const snapshot = await readSnapshotAnswer(answer, new AbortController().signal);
    messages = snapshot.messages?.length ?? 0;
    read = performance.now() - start;
    flushSync(() => root.render(<ChatMessageList messages={snapshot.messages ?? []} isStreaming={false} emptyHint="" approve={noop} reject={noop} render={() => null} />));
    document.querySelector(".quenro-chat-stream")!.getBoundingClientRect();
    draw = performance.now() - start - read;
  });
  return { ...result, read, draw, messages, note: document.querySelector(".quenro-chat-left-out")?.textContent ?? null };
}

const draw = (files: number, kind: FileKind) => shown(answerOf(whole(filesSnapshot(files, kind))));

// A single part is written before it is timed, so that only the reading is.
const drawLarge = (kind: LargeKind, megabytes: number) =>
  shown(answerOf(kind === "one-part" ? whole(Array.from({ [Symbol.iterator]: () => largeSnapshot(kind, megabytes) }).join("")) : largeSnapshot(kind, megabytes)));

// One press on the first "more" button of a text that is drawn in part.
async function showMoreText(): Promise<Measured | null> {
  const more = [...document.querySelectorAll<HTMLButtonElement>(".quenro-chat-fold-more")].find((b) => b.textContent?.endsWith("characters"));
  return more === undefined ? null : measured(() => flushSync(() => more.click()));
}

// One press on the folded run's "more" button, when there is one.
async function openMore(): Promise<Measured | null> {
  const more = [...document.querySelectorAll<HTMLButtonElement>(".quenro-chat-fold-more")].find((b) => b.textContent?.endsWith("files"));
  return more === undefined ? null : measured(() => flushSync(() => more.click()));
}

declare global {
  interface Window {
    snapshotBench: { draw: typeof draw; drawLarge: typeof drawLarge; openMore: typeof openMore; showMoreText: typeof showMoreText };
  }
}

window.snapshotBench = { draw, drawLarge, openMore, showMoreText };
