import { callDuration, formatDuration } from "../chat/parts/durations";
import { groupRepeats } from "../chat/parts/groupRepeats";
import { summarizeInput } from "../chat/parts/summaries";
import { effectColor } from "../chat/parts/toolLook";
import type { ToolCall } from "../chat/types";
import type { RowCallbacks } from "../chat/surface/callbacks";
import { flattenProgram } from "./flattenProgram";
import { frontierOf, matchSteps } from "./programSteps";
import { StepRow } from "./StepRow";
import { StepWindow } from "./StepWindow";

type Callbacks = Pick<RowCallbacks, "approve" | "render">;

interface ProgramStepsProps extends Callbacks {
  nodes: readonly unknown[];
  live: readonly ToolCall[];
  status: string;
  windowed: boolean;
}

// The program's own steps, each matched to the calls it made.
export function ProgramSteps({ nodes, live, status, windowed, approve, render }: ProgramStepsProps) {
  const views = matchSteps(flattenProgram(nodes), live, status);
  if (views.length === 0) return null;
  const rows = views.map((view) => (
    <StepRow key={view.step.key} step={view.step} calls={view.calls} status={view.status} color={view.color} meta={view.meta} approve={approve} render={render} />
  ));
  return <StepWindow rows={rows} frontier={frontierOf(views)} windowed={windowed} />;
}

function liveMeta(call: ToolCall, count: number): string {
  const duration = call.status === "running" ? (callDuration(call), undefined) : callDuration(call);
  if (call.status === "completed") {
    if (count > 1) return `${count}×${duration !== undefined ? ` · ${formatDuration(duration)}` : ""}`;
    return duration !== undefined ? formatDuration(duration) : "";
  }
  if (call.status === "failed") return "failed";
  if (call.status === "suspended") return "review";
  return "";
}

interface LiveStepsProps extends Callbacks {
  live: readonly ToolCall[];
  windowed: boolean;
}

// Steps made straight from the calls, for a program that did not say its plan.
export function LiveSteps({ live, windowed, approve, render }: LiveStepsProps) {
  const groups = groupRepeats(live);
  const rows = groups.map(({ call, count }) => {
    const step = { key: call.id, id: call.id, name: call.name, summary: summarizeInput(call.input), marker: undefined, ...(call.title ? { title: call.title } : {}), ...(call.icon ? { icon: call.icon } : {}), ...(call.effect ? { effect: call.effect } : {}) };
    return <StepRow key={call.id} step={step} calls={[call]} status={call.status} color={effectColor(call.effect)} meta={liveMeta(call, count)} approve={approve} render={render} />;
  });
  return <StepWindow rows={rows} frontier={Math.max(0, rows.length - 1)} windowed={windowed} />;
}
