import { useState, type ReactNode } from "react";
import { windowRange } from "./stepWindow";

interface Props {
  rows: ReactNode[];
  frontier: number;
  windowed: boolean;
}

// A running program's rows: five around its progress, the rest folded
// above and below.
export function StepWindow({ rows, frontier, windowed }: Props) {
  const [open, setOpen] = useState(false);
  if (!windowed) return <div className="quenro-chat-steps">{rows}</div>;
  const range = windowRange(rows.length, frontier, windowed, open);
  return (
    <div className="quenro-chat-steps quenro-chat-steps-windowed">
      {(range.earlier > 0 || open) && (
        <button type="button" className="quenro-chat-steps-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
          {open ? "▾ collapse" : `▸ +${range.earlier} earlier op${range.earlier === 1 ? "" : "s"}`}
        </button>
      )}
      {rows.slice(range.start, range.end)}
      {range.more > 0 && (
        <div className="quenro-chat-steps-more">
          +{range.more} more step{range.more === 1 ? "" : "s"}
        </div>
      )}
    </div>
  );
}
