import { useState } from "react";
import type { ToolCall } from "../types";
import { foldedRows, foldState, foldSummary } from "./activity";
import type { RowCallbacks } from "./callbacks";
import { FoldMore } from "./FoldMore";
import { ToolRun } from "./ToolRun";

interface Props extends RowCallbacks {
  calls: readonly ToolCall[];
  children: ReadonlyMap<string, ToolCall[]>;
  streaming: boolean;
}

// A long run of calls as one block that shows what matters and folds away
// the rest.
export function ActivityFold({ calls, children, streaming, ...callbacks }: Props) {
  const [open, setOpen] = useState(false);
  const all = calls.flatMap((call) => [call, ...(children.get(call.id) ?? [])]);
  const state = foldState(all, streaming);
  const folded = foldedRows(calls);
  const hides = folded.hidden > 0;
  const shown = open || !hides ? calls : folded.shown;
  return (
    <div className={`quenro-chat-activity quenro-chat-activity-${state}`}>
      <button type="button" className="quenro-chat-activity-head" aria-expanded={hides ? open : undefined} onClick={() => hides && setOpen(!open)}>
        <span className="quenro-chat-activity-dot" aria-hidden="true" />
        <span className="quenro-chat-activity-title">Activity</span>
        <span className="quenro-chat-activity-summary">{foldSummary(all)}</span>
        {hides && (
          <span className="quenro-chat-activity-chevron" aria-hidden="true">
            {open ? "▾" : "▸"}
          </span>
        )}
      </button>
      <div className="quenro-chat-activity-body">
        <ToolRun calls={shown} children={children} keyPrefix="fold-" {...callbacks} />
        {hides && <FoldMore hidden={folded.hidden} open={open} noun="row" onToggle={() => setOpen(!open)} />}
      </div>
    </div>
  );
}
