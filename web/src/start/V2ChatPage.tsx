import { memo, useState, type FormEvent, type KeyboardEvent } from "react";
import { getServerUrl, getToken } from "../api/session";
import { useQuenroChat } from "../chat/useQuenroChat";
import { isToolPart, type ChatMessage, type ChatPart, type ToolCall } from "../chat/types";
import { ChatMarkdown } from "../chat/parts/ChatMarkdown";
import { CopyButton } from "../chat/parts/CopyButton";
import { ErrorCard } from "../chat/parts/ErrorCard";
import { groupRepeats } from "../chat/parts/groupRepeats";
import { ShownView, isInlineShown } from "../chat/parts/ShownView";
import { ToolRow } from "../chat/parts/ToolRow";
import { useHostHarness } from "../host/useHostHarness";
import "./v2chat.css";

type Answer = (callId: string) => unknown;

// A plain chat panel on the chat engine and this computer's harness: the
// transcript, the engine's error, a text box and Send.
export function V2ChatPage({ sceneId }: { sceneId: string }) {
  const harness = useHostHarness();
  const chat = useQuenroChat({ scene: sceneId, baseUrl: getServerUrl(), authToken: getToken() ?? "", ...harness });
  const [text, setText] = useState("");
  const submit = (event?: FormEvent) => {
    event?.preventDefault();
    const trimmed = text.trim();
    if (trimmed === "" || chat.isStreaming) return;
    setText("");
    void chat.send(trimmed);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      submit();
    }
  };
  return (
    <div className="v2chat-page quenro-chat" data-scene-id={sceneId}>
      <main className="quenro-chat-stream" aria-label="Conversation">
        {chat.messages.length === 0 && <p className="quenro-chat-empty">Ask anything. Tools, approvals, results all stream live.</p>}
        {chat.messages.map((message) => (
          <MessageEntry key={message.id} message={message} approve={chat.approve} reject={chat.reject} />
        ))}
        {chat.reconnecting && (
          <p className="quenro-chat-reconnecting" role="status">
            Catching up…
          </p>
        )}
        {chat.error !== null && (
          <div className="quenro-chat-error" role="alert">
            <ErrorCard error={chat.error} />
          </div>
        )}
      </main>
      <form className="quenro-chat-composer" onSubmit={submit}>
        <textarea
          className="quenro-chat-input"
          aria-label="Message"
          placeholder="Ask Quenro…"
          rows={1}
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <button className="quenro-chat-send" type="submit" aria-label="Send" disabled={chat.isStreaming || text.trim() === ""}>
          {chat.isStreaming ? "…" : "Send"}
        </button>
      </form>
    </div>
  );
}

const MessageEntry = memo(function MessageEntry({ message, approve, reject }: { message: ChatMessage; approve: Answer; reject: Answer }) {
  const copyText = message.parts
    .filter((p): p is { type: "text"; text: string } => p.type === "text")
    .map((p) => p.text)
    .join("\n")
    .trim();
  if (message.role === "assistant" && message.parts.length === 0) return null;
  return (
    <div className={`quenro-chat-msg quenro-chat-msg-${message.role}`}>
      {runsOf(message.parts).map((run, i) =>
        Array.isArray(run) ? (
          groupRepeats(run).map(({ call, count }) =>
            isInlineShown(call) ? (
              <ShownView key={call.id} call={call} />
            ) : (
              <ToolRow key={call.id} call={call} count={count} approve={approve} reject={reject} />
            ),
          )
        ) : (
          <PartView key={i} part={run} role={message.role} />
        ),
      )}
      {copyText !== "" && (
        <div className="quenro-chat-meta">
          <CopyButton text={copyText} />
        </div>
      )}
    </div>
  );
});

// Consecutive tool parts are shown as one run of rows.
function runsOf(parts: ChatPart[]): (ChatPart | ToolCall[])[] {
  const runs: (ChatPart | ToolCall[])[] = [];
  for (const part of parts) {
    const last = runs[runs.length - 1];
    if (isToolPart(part)) {
      if (Array.isArray(last)) last.push(part.tool);
      else runs.push([part.tool]);
    } else runs.push(part);
  }
  return runs;
}

function PartView({ part, role }: { part: ChatPart; role: ChatMessage["role"] }) {
  const text = typeof (part as { text?: unknown }).text === "string" ? (part as { text: string }).text : "";
  if (text.trim() === "") return null;
  if (part.type === "reasoning") return <p className="quenro-chat-reasoning">{text}</p>;
  if (part.type !== "text") return null;
  return role === "assistant" ? <ChatMarkdown text={text} /> : <p className="quenro-chat-user-text">{text}</p>;
}
