import { memo, useMemo, useRef, useState } from "react";
import { CopyButton } from "../parts/CopyButton";
import type { ChatMessage } from "../types";
import { childrenByParent } from "./activity";
import { ActivityFold } from "./ActivityFold";
import type { RowCallbacks } from "./callbacks";
import { ChatParts } from "./ChatParts";
import { buildTranscript, callsOf, copyTextOf, DRAW_BUDGET, earlierMessagesText, earlierPartsText, firstDrawn, runningRowText } from "./transcript";
import { useStickToBottom } from "./useStickToBottom";

interface Props extends RowCallbacks {
  messages: ChatMessage[];
  isStreaming: boolean;
  emptyHint?: string;
}

function PersonIcon() {
  return (
    <svg className="quenro-chat-person" width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" aria-hidden="true">
      <circle cx="12" cy="8" r="3.5" />
      <path d="M5 20c1.2-3.6 3.8-5.5 7-5.5s5.8 1.9 7 5.5" strokeLinecap="round" />
    </svg>
  );
}

// What a snapshot held before what was kept.
function LeftOutNote({ text }: { text: string | null }) {
  return text === null ? null : (
    <p className="quenro-chat-left-out" role="note">
      {text}
    </p>
  );
}

interface EntryProps extends RowCallbacks {
  message: ChatMessage;
  streaming: boolean;
}

// Memoised on the message record: the engine gives a new record only to a
// message that changed, so a streamed delta redraws that message alone.
const MessageEntry = memo(function MessageEntry({ message, streaming, ...callbacks }: EntryProps) {
  const copyText = copyTextOf(message);
  if (message.role === "user") {
    const withAssets = message.parts.some((part) => part.type === "asset_selection");
    return (
      <div className={`quenro-chat-msg quenro-chat-msg-user${withAssets ? " quenro-chat-msg-user-with-assets" : ""}`}>
        <LeftOutNote text={earlierPartsText(message)} />
        <ChatParts parts={message.parts} role="user" {...callbacks} />
        <div className="quenro-chat-meta">
          {copyText !== "" && <CopyButton text={copyText} />}
          <PersonIcon />
        </div>
      </div>
    );
  }
  return (
    <div className="quenro-chat-msg quenro-chat-msg-assistant">
      <LeftOutNote text={earlierPartsText(message)} />
      <ChatParts parts={message.parts} role="assistant" streaming={streaming} {...callbacks} />
      {copyText !== "" && !streaming && (
        <div className="quenro-chat-meta">
          <CopyButton text={copyText} />
        </div>
      )}
    </div>
  );
});

interface FoldEntryProps extends RowCallbacks {
  messages: ChatMessage[];
  streaming: boolean;
}

function ActivityEntryView({ messages, streaming, ...callbacks }: FoldEntryProps) {
  const calls = messages.flatMap(callsOf);
  const children = childrenByParent(calls);
  const topLevel = calls.filter((call) => call.parentId === undefined);
  return (
    <div className="quenro-chat-msg quenro-chat-msg-assistant">
      <LeftOutNote text={earlierPartsText(messages[0]!)} />
      <ActivityFold calls={topLevel} children={children} streaming={streaming} {...callbacks} />
    </div>
  );
}

const sameMessages = (a: readonly ChatMessage[], b: readonly ChatMessage[]) => a.length === b.length && a.every((m, i) => m === b[i]);

const ActivityEntry = memo(
  ActivityEntryView,
  (a, b) => a.streaming === b.streaming && a.approve === b.approve && a.reject === b.reject && a.render === b.render && sameMessages(a.messages, b.messages),
);

export function ChatMessageList({ messages, isStreaming, emptyHint, approve, reject, render }: Props) {
  // Each press on "earlier messages" draws another budget's worth of them.
  const [budgets, setBudgets] = useState(1);
  // The first message drawn stays drawn while it is in the list, so a reply
  // that grows, or the next turn, never takes messages off the top.
  const firstId = useRef<string | null>(null);
  const from = useMemo(() => {
    const fits = firstDrawn(messages, budgets * DRAW_BUDGET);
    const drawn = firstId.current === null ? -1 : messages.findIndex((message) => message.id === firstId.current);
    return drawn >= 0 ? Math.min(drawn, fits) : fits;
  }, [messages, budgets]);
  firstId.current = messages[from]?.id ?? null;
  const entries = useMemo(() => buildTranscript(from === 0 ? messages : messages.slice(from), isStreaming), [messages, from, isStreaming]);
  const { ref, onScroll } = useStickToBottom<HTMLDivElement>([messages, isStreaming]);
  const running = runningRowText(messages, isStreaming);
  const callbacks = { approve, reject, render };
  return (
    <div ref={ref} className="quenro-chat-stream" role="log" aria-live="polite" aria-label="Conversation" onScroll={onScroll}>
      {messages.length === 0 && emptyHint && <p className="quenro-chat-empty">{emptyHint}</p>}
      <LeftOutNote text={earlierMessagesText(messages)} />
      {from > 0 && (
        <button type="button" className="quenro-chat-fold-more quenro-chat-earlier" onClick={() => setBudgets(budgets + 1)}>
          ▴ Show {from.toLocaleString("en-US")} earlier message{from === 1 ? "" : "s"}
        </button>
      )}
      {entries.map((entry) => {
        if (entry.kind === "divider") {
          return (
            <div key={entry.key} className="quenro-chat-day-divider" role="separator" aria-label={entry.label}>
              <span>{entry.label}</span>
            </div>
          );
        }
        if (entry.kind === "activity") return <ActivityEntry key={entry.key} messages={entry.messages} streaming={entry.streaming} {...callbacks} />;
        return <MessageEntry key={entry.key} message={entry.message} streaming={entry.streaming} {...callbacks} />;
      })}
      {running !== null && (
        <div className="quenro-chat-op quenro-chat-op-running quenro-chat-thinking">
          <div className="quenro-chat-op-row">
            <span className="quenro-chat-thinking-dot" aria-hidden="true" />
            <span className="quenro-chat-op-summary">{running}</span>
          </div>
        </div>
      )}
    </div>
  );
}
