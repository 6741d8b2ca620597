import { memo, useState } from "react";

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
        {!open && <span className="quenro-chat-reasoning-peek">{text.replace(/\s+/g, " ").trim()}</span>}
        <span className="quenro-chat-reasoning-chevron" aria-hidden="true">
          {open ? "▾" : "▸"}
        </span>
      </button>
      {open && <div className="quenro-chat-reasoning-text">{text}</div>}
    </div>
  );
});
