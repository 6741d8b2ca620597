// Mounts the real transcript on a long conversation and streams a reply
// into it through the engine's own message list, one delta a frame; as the
// floor, the reply's final markup inserted in one step.
import "../../src/index.css";
import "../../src/chat/parts/chatParts.css";
import "../../src/chat/surface/surface.css";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import type { AssetRenderer } from "../../src/chat/parts/AssetPreview";
import { MessageList } from "../../src/chat/messageList";
import { ChatMessageList } from "../../src/chat/surface/ChatMessageList";
import type { ChatMessage, ToolCall } from "../../src/chat/types";

const WORDS = "the signup funnel lost most visitors between the pricing page and the form while mobile visitors left twice as often".split(" ");

function conversation(messages: number, toolRows: number): ChatMessage[] {
  const list: ChatMessage[] = [];
  const assistants = Math.floor(messages / 2);
  const everyTool = Math.max(1, Math.floor(assistants / Math.max(1, toolRows)));
  let tools = 0;
  const start = Date.now() - messages * 60_000;
  for (let i = 0; i < messages; i++) {
    const createdAt = new Date(start + i * 60_000).toISOString();
    if (i % 2 === 0) {
      const parts: ChatMessage["parts"] = [{ type: "text", text: `Question ${i}: how did step ${i % 7} go?` }];
      // Earlier messages that draw an asset count their own redraws.
      if (i % 50 === 0) parts.push({ type: "asset_selection", assets: [{ type: "doc", name: `Doc ${i}`, assetRef: { type: "doc", name: `Doc ${i}` }, data: {} }] });
      list.push({ id: `m${i}`, role: "user", parts, createdAt });
      continue;
    }
    const parts: ChatMessage["parts"] = [{ type: "text", text: `Answer **${i}**: ${WORDS.slice(0, 8 + (i % 9)).join(" ")}.\n\n- first point\n- second point` }];
    if (tools < toolRows && Math.floor(i / 2) % everyTool === 0) {
      const tool: ToolCall = { id: `call${i}`, name: "analytics_fetch_page", input: { page: `p${i}` }, status: "completed", output: { visitors: i }, durationMs: 120, effect: "read" };
      parts.push({ type: "tool", tool });
      tools++;
    }
    list.push({ id: `m${i}`, role: "assistant", parts, createdAt });
  }
  return list;
}

function delta(i: number): string {
  if (i % 60 === 59) return ".\n\n";
  if (i % 200 === 100) return "\n\n| step | kept |\n| --- | --- |\n| form | 39 % |\n\n";
  return `${WORDS[i % WORDS.length]} `;
}

declare global {
  interface Window {
    transcriptBench: {
      mount(messages: number, toolRows: number): number;
      stream(deltas: number): Promise<{ frames: number[]; work: number[]; earlierMutations: number; earlierRedraws: number }>;
      floor(): number;
    };
  }
}

const root = createRoot(document.getElementById("root")!);
let list = new MessageList();
let redraws = 0;
const countingRender: AssetRenderer = () => {
  redraws++;
  return null;
};
const noop = () => {};

function show(messages: ChatMessage[], streaming: boolean): void {
  flushSync(() =>
    root.render(<ChatMessageList messages={messages} isStreaming={streaming} emptyHint="" approve={noop} reject={noop} render={countingRender} />),
  );
}

const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

window.transcriptBench = {
  mount(messages, toolRows) {
    list = new MessageList(conversation(messages, toolRows));
    const start = performance.now();
    show(list.messages, false);
    document.querySelector(".quenro-chat-stream")!.getBoundingClientRect();
    return performance.now() - start;
  },
  async stream(deltas) {
    const target = "streamed";
    const log = document.querySelector(".quenro-chat-stream")!;
    show(list.append({ id: "u-last", role: "user", parts: [{ type: "text", text: "Tell me everything." }] }, { id: target, role: "assistant", parts: [] }), true);
    await nextFrame();
    const earlier = [...log.children].slice(0, -3);
    let earlierMutations = 0;
    const observer = new MutationObserver((records) => {
      for (const record of records) if (earlier.some((node) => node.contains(record.target))) earlierMutations++;
    });
    observer.observe(log, { subtree: true, childList: true, characterData: true, attributes: true });
    redraws = 0;
    const frames: number[] = [];
    const work: number[] = [];
    let last = await nextFrame();
    for (let i = 0; i < deltas; i++) {
      const start = performance.now();
      show(list.apply([{ type: "text", delta: delta(i) }], target), true);
      log.getBoundingClientRect();
      work.push(performance.now() - start);
      const now = await nextFrame();
      frames.push(now - last);
      last = now;
    }
    observer.disconnect();
    const earlierRedraws = redraws;
    show(list.messages, false);
    return { frames, work, earlierMutations, earlierRedraws };
  },
  floor() {
    const reply = log().lastElementChild?.previousElementSibling ?? log().lastElementChild!;
    const markup = reply.outerHTML;
    const host = document.createElement("div");
    log().appendChild(host);
    const start = performance.now();
    host.innerHTML = markup;
    host.getBoundingClientRect();
    const elapsed = performance.now() - start;
    host.remove();
    return elapsed;
  },
};

function log(): Element {
  return document.querySelector(".quenro-chat-stream")!;
}
