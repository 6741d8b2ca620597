import "../parts/chatParts.css";
import "./surface.css";
import { ErrorCard } from "../parts/ErrorCard";
import type { AssetRenderer } from "../parts/AssetPreview";
import type { ChatOptions } from "../chatEngine";
import { useQuenroChat } from "../useQuenroChat";
import { ChatComposer } from "./ChatComposer";
import { ChatMessageList } from "./ChatMessageList";
import { CreditsCard } from "./CreditsCard";

export interface ChatSurfaceProps extends ChatOptions {
  placeholder?: string;
  emptyHint?: string;
  draftKey?: string;
  renderAssetPreview?: AssetRenderer;
}

// The visible chat: one conversation with its transcript, its state and a
// composer, for as long as the surface is shown.
export function ChatSurface({ placeholder, emptyHint, draftKey, renderAssetPreview, ...options }: ChatSurfaceProps) {
  const chat = useQuenroChat(options);
  return (
    <div className="quenro-chat">
      <ChatMessageList
        messages={chat.messages}
        isStreaming={chat.isStreaming}
        emptyHint={emptyHint}
        approve={chat.approve}
        reject={chat.reject}
        render={renderAssetPreview}
      />
      {chat.reconnecting && (
        <div className="quenro-chat-reconnecting" role="status">
          Catching up…
        </div>
      )}
      {chat.error !== null && (
        <div className="quenro-chat-error" role="alert">
          {chat.errorType === "billing" ? (
            <CreditsCard serviceUrl={options.baseUrl} token={options.authToken} sceneId={options.scene ?? ""} />
          ) : chat.loadFailed ? (
            <ErrorCard
              error={chat.error}
              title="Couldn't load this job"
              action={
                <button type="button" onClick={() => void chat.reload()}>
                  Try again
                </button>
              }
            />
          ) : (
            <ErrorCard error={chat.error} />
          )}
        </div>
      )}
      <ChatComposer isStreaming={chat.isStreaming} send={chat.send} placeholder={placeholder} draftKey={draftKey} />
    </div>
  );
}
