import "./chatParts.css";
import { memo, useState, type CSSProperties, type ReactNode } from "react";
import type { ToolCall } from "../types";
import { AssetPreview, type AssetRenderer } from "./AssetPreview";
import { CallGlyph } from "./CallGlyph";
import { DeliveryError } from "./DeliveryError";
import { describeError } from "./describeError";
import { callDuration, formatDuration } from "./durations";
import { previewOf } from "./preview";
import { summarizeInput, summarizeOutput } from "./summaries";
import { errorTextOf, ToolDetail } from "./ToolDetail";
import { effectColor, statusLabel } from "./toolLook";
import { displayName, distinctTitle } from "./toolNames";

interface Props {
  call: ToolCall;
  count?: number;
  approve: (callId: string) => unknown;
  reject: (callId: string) => unknown;
  render?: AssetRenderer;
}

function summaryOf(call: ToolCall): string {
  if (call.status === "failed" && call.error !== undefined && call.error !== null) return describeError(errorTextOf(call.error)).title;
  return (call.status === "completed" ? summarizeOutput(call.output) : "") || distinctTitle(call) || summarizeInput(call.input);
}

// What a row shows at its right end: how long a finished call took, nothing
// while it runs, else the word for its state.
export function callMeta(call: ToolCall): string {
  if (call.status === "completed") {
    const duration = callDuration(call);
    return duration === undefined ? "" : formatDuration(duration);
  }
  if (call.status === "running") {
    callDuration(call);
    return "";
  }
  return statusLabel(call.status);
}

interface OpLineProps {
  lead: ReactNode;
  name?: ReactNode;
  summary: ReactNode;
  count?: number;
  meta: string;
  openable: boolean;
  open: boolean;
  onToggle: () => void;
  color?: string;
  className?: string;
}

// The one line every call row draws: a button that opens the row when there
// is more to show, else plain text.
export function OpLine({ lead, name, summary, count = 1, meta, openable, open, onToggle, color, className }: OpLineProps) {
  const classes = className ? `quenro-chat-op-row ${className}` : "quenro-chat-op-row";
  const style = color ? ({ color } as CSSProperties) : undefined;
  const line = (
    <>
      {lead}
      {name !== undefined && <span className="quenro-chat-op-name">{name}</span>}
      <span className="quenro-chat-op-summary">{summary}</span>
      {count > 1 && <span className="quenro-chat-op-count">×{count}</span>}
      {meta !== "" && <span className="quenro-chat-op-meta">{meta}</span>}
    </>
  );
  return openable ? (
    <button type="button" className={classes} style={style} aria-expanded={open} onClick={onToggle}>
      {line}
      <span className="quenro-chat-op-chevron" aria-hidden="true">
        {open ? "▾" : "▸"}
      </span>
    </button>
  ) : (
    <div className={classes} style={style}>
      {line}
    </div>
  );
}

export function ReviewButtons({ call, approve, reject }: Pick<Props, "call" | "approve" | "reject">) {
  return (
    <div className="quenro-chat-op-actions">
      <button type="button" className="quenro-chat-op-approve" onClick={() => approve(call.id)}>
        {call.target === "client" ? "Run" : "Approve"}
      </button>
      <button type="button" className="quenro-chat-op-reject" onClick={() => reject(call.id)}>
        Reject
      </button>
    </div>
  );
}

// One agent tool call as a single line that opens onto what it was given and
// what it answered, with the buttons a call waiting for review needs.
export const ToolRow = memo(function ToolRow({ call, count = 1, approve, reject, render }: Props) {
  const [open, setOpen] = useState(false);
  const preview = call.status === "completed" && render ? previewOf(call) : null;
  const hasInput = typeof call.input === "object" && call.input !== null && Object.keys(call.input).length > 0;
  const expandable = preview !== null || hasInput || call.output !== undefined || (call.status === "failed" && call.error !== undefined);
  const color = effectColor(call.effect);
  const classes = ["quenro-chat-op", `quenro-chat-op-${call.status}`];
  if (expandable) classes.push("quenro-chat-op-expandable");
  if (open) classes.push("quenro-chat-op-open");
  return (
    <div className={classes.join(" ")} data-tool={call.name} data-effect={call.effect ?? "unknown"}>
      <OpLine
        lead={<CallGlyph call={call} />}
        name={displayName(call.name)}
        summary={summaryOf(call)}
        count={count}
        meta={callMeta(call)}
        openable={expandable}
        open={open}
        onToggle={() => setOpen(!open)}
        color={color}
      />
      <DeliveryError call={call} />
      {call.status === "suspended" && <ReviewButtons call={call} approve={approve} reject={reject} />}
      {open && (preview && render ? <AssetPreview preview={preview} call={call} render={render} /> : <ToolDetail call={call} />)}
    </div>
  );
});
