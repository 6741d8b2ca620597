import { useState, type FormEvent } from "react";
import { getServerUrl, getToken } from "../api/session";
import { useQuenroChat } from "../chat/useQuenroChat";
import { isToolPart, type ChatMessage } from "../chat/types";
import { useHostHarness } from "../host/useHostHarness";

// A plain chat panel on the chat engine and this computer's harness: the
// messages, a text box and Send.
export function V2ChatPage({ sceneId }: { sceneId: string }) {
  const harness = useHostHarness();
  const chat = useQuenroChat({ scene: sceneId, baseUrl: getServerUrl(), authToken: getToken() ?? "", ...harness });
  const [text, setText] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = text.trim();
    if (trimmed === "" || chat.isStreaming) return;
    setText("");
    void chat.send(trimmed);
  };
  return (
    <div className="v2chat-page quenro-chat" data-scene-id={sceneId}>
      <main className="quenro-chat-stream" aria-label="Conversation">
        {chat.messages.map((message) => (
          <MessageRow key={message.id} message={message} approve={chat.approve} reject={chat.reject} />
        ))}
      </main>
      {chat.reconnecting && <p role="status">Catching up…</p>}
      {chat.error !== null && (
        <p className="quenro-chat-error" role="alert">
          {chat.error}
        </p>
      )}
      <form className="quenro-chat-composer" onSubmit={submit}>
        <textarea className="quenro-chat-input" aria-label="Message" placeholder="Ask Quenro…" value={text} onChange={(e) => setText(e.target.value)} />
        <button className="quenro-chat-send" type="submit" aria-label="Send" disabled={chat.isStreaming || text.trim() === ""}>
          {chat.isStreaming ? "…" : "Send"}
        </button>
      </form>
    </div>
  );
}

function MessageRow({ message, approve, reject }: { message: ChatMessage; approve: (id: string) => void; reject: (id: string) => void }) {
  return (
    <div className={`quenro-chat-msg quenro-chat-msg-${message.role}`}>
      {message.parts.map((part, i) => {
        if (isToolPart(part)) {
          const call = part.tool;
          return (
            <div key={call.id} className={`quenro-chat-op quenro-chat-op-${call.status}`} data-tool={call.name}>
              <span>{call.name}</span> <span>{call.status}</span>
              {call.status === "suspended" && (
                <>
                  <button type="button" onClick={() => approve(call.id)}>{call.target === "client" ? "Run" : "Approve"}</button>
                  <button type="button" onClick={() => reject(call.id)}>Reject</button>
                </>
              )}
            </div>
          );
        }
        if (part.type === "text" || part.type === "reasoning") return <p key={i}>{String((part as { text: string }).text)}</p>;
        return null;
      })}
    </div>
  );
}
