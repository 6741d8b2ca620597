import "./program.css";
import { useState } from "react";
import { describeError } from "../chat/parts/describeError";
import { ellipsize, summarizeOutput } from "../chat/parts/summaries";
import { errorTextOf } from "../chat/parts/ToolDetail";
import { callMeta, OpLine, ReviewButtons } from "../chat/parts/ToolRow";
import { distinctTitle, toolDisplayName } from "../chat/parts/toolNames";
import type { ToolCall } from "../chat/types";
import type { RowCallbacks } from "../chat/surface/callbacks";
import { flattenProgram } from "./flattenProgram";
import { FoldIcons } from "./FoldIcons";
import { ProgramTree } from "./ProgramTree";
import { LiveSteps, ProgramSteps } from "./ProgramSteps";
import { summarizeProgramOutput } from "./summarizeProgramOutput";

interface Props extends RowCallbacks {
  call: ToolCall;
  count: number;
  live: readonly ToolCall[];
}

const DONE = new Set(["completed", "failed", "rejected"]);

// A program the service had not yet broken into steps: one row that opens
// onto the program as written.
function PlainProgramRow({ call, count, approve, reject }: Props) {
  const [open, setOpen] = useState(false);
  const program = call.input.program;
  const nodes = Array.isArray(program) ? program : null;
  const failed = call.status === "failed" && call.error !== undefined && call.error !== null;
  const steps = nodes?.length ?? 0;
  const summary = failed
    ? describeError(errorTextOf(call.error)).title
    : (call.status === "completed" ? summarizeProgramOutput(call.output) : "") ||
      distinctTitle(call) ||
      (typeof program === "string" ? program : `${steps} step${steps === 1 ? "" : "s"}`);
  const openable = steps > 0;
  return (
    <div className={`quenro-chat-op quenro-chat-op-${call.status}${openable ? " quenro-chat-op-expandable" : ""}`} data-tool={call.name} data-effect="program">
      <OpLine
        lead={
          <span className="quenro-chat-op-glyph" aria-hidden="true">
            ↻
          </span>
        }
        name={toolDisplayName(call.name)}
        summary={summary}
        count={count}
        meta={callMeta(call)}
        openable={openable}
        open={open}
        onToggle={() => setOpen(!open)}
        color="#00ddff"
      />
      {call.status === "suspended" && <ReviewButtons call={call} approve={approve} reject={reject} />}
      {open && <ProgramTree nodes={nodes} />}
    </div>
  );
}

function resultOf(call: ToolCall, live: readonly ToolCall[]): string {
  if (call.status !== "completed") return "";
  const own = summarizeProgramOutput(call.output);
  if (own !== "") return own;
  for (let i = live.length - 1; i >= 0; i--) {
    if (live[i]!.status !== "completed") continue;
    const line = summarizeOutput(live[i]!.output);
    if (line !== "") return line;
  }
  return "";
}

// A "run_program" call: while it runs, its steps as they happen; once done,
// one row with the tools it used and what it came to.
export function ProgramRow(props: Props) {
  const { call, live, approve, reject, render } = props;
  const nodes = Array.isArray(call.input.program) ? (call.input.program as unknown[]) : [];
  const steps = flattenProgram(nodes);
  const done = DONE.has(call.status);
  // Until the user clicks, a finished program is open only when it failed.
  const [chosen, setOpen] = useState<boolean | null>(null);
  const open = chosen ?? call.status === "failed";
  if (steps.length === 0 && live.length === 0) return <PlainProgramRow {...props} />;
  const rawTitle = call.input.title;
  const title = typeof rawTitle === "string" && rawTitle.trim() !== "" ? ellipsize(rawTitle.trim(), 300) : "";
  const result = resultOf(call, live);
  const fallback = title === "" && result === "" ? (live[0] ? toolDisplayName(live[0].name, live[0].title) : steps[0] ? toolDisplayName(steps[0].name, steps[0].title) : "") : "";
  const stepList =
    steps.length > 0 ? (
      <ProgramSteps nodes={nodes} live={live} status={call.status} windowed={!done} approve={approve} render={render} />
    ) : (
      <LiveSteps live={live} windowed={!done} approve={approve} render={render} />
    );
  if (!done) {
    return (
      <div className="quenro-chat-program quenro-chat-program-live" data-tool={call.name} data-effect="program">
        {title !== "" && <div className="quenro-chat-op-fold-title">{title}</div>}
        {stepList}
        {call.status === "suspended" && <ReviewButtons call={call} approve={approve} reject={reject} />}
      </div>
    );
  }
  return (
    <div className={`quenro-chat-program quenro-chat-op-${call.status}${open ? " quenro-chat-op-open" : ""}`} data-tool={call.name} data-effect="program">
      <OpLine
        className="quenro-chat-program-row"
        lead={<FoldIcons steps={steps} live={live} max={title !== "" || result !== "" ? 3 : 6} />}
        name={!open && title !== "" ? title : undefined}
        summary={result || fallback}
        meta={callMeta(call)}
        openable
        open={open}
        onToggle={() => setOpen(!open)}
      />
      {open && (
        <>
          {title !== "" && <div className="quenro-chat-op-fold-title">{title}</div>}
          {stepList}
        </>
      )}
    </div>
  );
}
