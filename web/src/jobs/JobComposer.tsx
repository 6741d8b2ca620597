import { useEffect, useRef, useState, type FormEvent } from "react";

// What a composer hands its owner when the user sends.
export interface ComposerMessage {
  message: string;
  file_urls: string[];
  agent_id?: string;
}

interface JobComposerProps {
  placeholder: string;
  draftScope: string | null;
  preserveDraftOnKeyChange: boolean;
  focusKey: number | null;
  onSend: (message: ComposerMessage) => Promise<void>;
}

// A plain text composer for the job sheet: it hands over the trimmed text and
// keeps it, with an alert line, when the owner could not deliver it.
export function JobComposer({ placeholder, draftScope, preserveDraftOnKeyChange, focusKey, onSend }: JobComposerProps) {
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [scope, setScope] = useState(draftScope);
  const input = useRef<HTMLTextAreaElement>(null);

  if (scope !== draftScope) {
    setScope(draftScope);
    if (!preserveDraftOnKeyChange) setText("");
    setError(null);
  }

  useEffect(() => {
    if (focusKey === null) return;
    const frame = requestAnimationFrame(() => input.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [focusKey]);

  const send = async (e?: FormEvent) => {
    e?.preventDefault();
    const message = text.trim();
    if (message === "" || sending) return;
    setSending(true);
    setError(null);
    try {
      await onSend({ message, file_urls: [] });
      setText("");
    } catch (failure) {
      setError((failure as Error).message);
    } finally {
      setSending(false);
    }
  };

  return (
    <form className="composer-wrap quenro-composer-scope job-composer" onSubmit={send}>
      {error && (
        <p className="composer-voice-error" role="alert">
          {error}
        </p>
      )}
      <div className="composer-pill">
        <textarea
          ref={input}
          className="composer-input"
          rows={1}
          value={text}
          placeholder={placeholder}
          aria-label={placeholder}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              void send();
            }
          }}
        />
        <button type="submit" className="composer-send" aria-label="Send" disabled={sending || text.trim() === ""}>
          ↑
        </button>
      </div>
    </form>
  );
}
