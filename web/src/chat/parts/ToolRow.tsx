import "./chatParts.css";
import { memo, useState, type CSSProperties } from "react";
import type { ToolCall } from "../types";
import { AssetPreview, type AssetRenderer } from "./AssetPreview";
import { CallGlyph } from "./CallGlyph";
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

function metaOf(call: ToolCall): string {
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
  const meta = metaOf(call);
  const line = (
    <>
      <CallGlyph call={call} />
      <span className="quenro-chat-op-name">{displayName(call.name)}</span>
      <span className="quenro-chat-op-summary">{summaryOf(call)}</span>
      {count > 1 && <span className="quenro-chat-op-count">×{count}</span>}
      {meta !== "" && <span className="quenro-chat-op-meta">{meta}</span>}
      {expandable && (
        <span className="quenro-chat-op-chevron" aria-hidden="true">
          {open ? "▾" : "▸"}
        </span>
      )}
    </>
  );
  return (
    <div className={classes.join(" ")} data-tool={call.name} data-effect={call.effect ?? "unknown"}>
      {expandable ? (
        <button type="button" className="quenro-chat-op-row" style={color ? ({ color } as CSSProperties) : undefined} aria-expanded={open} onClick={() => setOpen(!open)}>
          {line}
        </button>
      ) : (
        <div className="quenro-chat-op-row" style={color ? { color } : undefined}>
          {line}
        </div>
      )}
      {call.deliveryError !== undefined && (
        <div className="quenro-chat-op-delivery" role="alert">
          Could not send the answer: {call.deliveryError}
        </div>
      )}
      {call.status === "suspended" && (
        <div className="quenro-chat-op-actions">
          <button type="button" className="quenro-chat-op-approve" onClick={() => approve(call.id)}>
            {call.target === "client" ? "Run" : "Approve"}
          </button>
          <button type="button" className="quenro-chat-op-reject" onClick={() => reject(call.id)}>
            Reject
          </button>
        </div>
      )}
      {open && (preview && render ? <AssetPreview preview={preview} call={call} render={render} /> : <ToolDetail call={call} />)}
    </div>
  );
});
