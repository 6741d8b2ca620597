import { memo, useState } from "react";
import { LongText } from "./LongText";

// The one line shows no more than this, so only the start of a long text is read.
const PEEK_CHARS = 400;
const peek = (text: string) => text.slice(0, PEEK_CHARS).replace(/\s+/g, " ").trim();
const plain = (slice: string) => slice;

// What the model thought before it answered, folded to one line.
export const ReasoningFold = memo(function ReasoningFold({ text }: { text: string }) {
  const [open, setOpen] = useState(false);
  return (
    <div className={`quenro-chat-reasoning-fold${open ? " quenro-chat-reasoning-open" : ""}`}>
      <button type="button" className="quenro-chat-reasoning-head" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="quenro-chat-reasoning-glyph" aria-hidden="true">
          ✶
        </span>
        <span className="quenro-chat-reasoning-label">Thinking</span>
        {!open && <span className="quenro-chat-reasoning-peek">{peek(text)}</span>}
        <span className="quenro-chat-reasoning-chevron" aria-hidden="true">
          {open ? "▾" : "▸"}
        </span>
      </button>
      {open && (
        <div className="quenro-chat-reasoning-text">
          <LongText text={text} render={plain} />
        </div>
      )}
    </div>
  );
});
