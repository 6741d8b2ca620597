import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { readDraft, storeDraft, textAfterSend } from "./composerDraft";

interface Props {
  isStreaming: boolean;
  send: (text: string) => Promise<void>;
  placeholder?: string;
  draftKey?: string;
}

const MIN_HEIGHT = 44;
const MAX_HEIGHT = 160;

export function ChatComposer({ isStreaming, send, placeholder, draftKey }: Props) {
  const [text, setText] = useState(() => readDraft(draftKey));
  const box = useRef<HTMLTextAreaElement>(null);
  const current = useRef(text);
  current.current = text;
  const shownKey = useRef(draftKey);
  // The text that went out with the turn still running; it stays in the box
  // until the turn ends, but it is no draft any more.
  const sending = useRef<string | null>(null);

  useEffect(() => {
    if (shownKey.current === draftKey) return;
    shownKey.current = draftKey;
    setText(readDraft(draftKey));
  }, [draftKey]);

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    el.style.height = "auto";
    el.style.height = `${Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, el.scrollHeight))}px`;
  }, [text]);

  // While a turn runs, only what was typed after Send is stored, so a user
  // who leaves and comes back does not find the sent text as a draft.
  const edit = (value: string) => {
    setText(value);
    storeDraft(draftKey, sending.current === null ? value : textAfterSend(sending.current, value));
  };

  const submit = async () => {
    const sent = current.current;
    const trimmed = sent.trim();
    if (trimmed === "" || isStreaming || sending.current !== null) return;
    sending.current = sent;
    storeDraft(draftKey, "");
    try {
      await send(trimmed);
    } catch {
      // The engine shows its own failures; the box is emptied all the same.
    } finally {
      sending.current = null;
      // Whatever was typed while the turn ran is kept; only what went out goes.
      edit(textAfterSend(sent, current.current));
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void submit();
  };

  return (
    <form
      className="quenro-chat-composer"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <textarea
        ref={box}
        className="quenro-chat-input"
        aria-label="Message"
        placeholder={placeholder ?? "Ask Quenro…"}
        rows={1}
        value={text}
        onChange={(event) => edit(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <button className="quenro-chat-send" type="submit" aria-label="Send" disabled={isStreaming || text.trim() === ""}>
        {isStreaming ? "…" : "Send"}
      </button>
    </form>
  );
}
