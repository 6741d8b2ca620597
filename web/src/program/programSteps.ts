import { callDuration, formatDuration } from "../chat/parts/durations";
import { effectColor } from "../chat/parts/toolLook";
import type { ToolCall } from "../chat/types";
import type { Step } from "./flattenProgram";

export interface StepView {
  step: Step;
  calls: ToolCall[];
  status: string;
  meta: string;
  color: string | undefined;
}

function statusOf(calls: readonly ToolCall[], programStatus: string): string {
  if (calls.length === 0) return programStatus === "completed" ? "completed" : programStatus === "failed" ? "failed" : "pending";
  if (calls.some((c) => c.status === "running")) return "running";
  if (calls.some((c) => c.status === "suspended")) return "suspended";
  if (calls.some((c) => c.status === "failed")) return "failed";
  return "completed";
}

function metaOf(step: Step, calls: readonly ToolCall[], status: string): string {
  const loop = step.marker === "loop";
  if (status === "completed") {
    if (loop) {
      // A loop over nothing took no time, and says so.
      if (calls.length === 0) return formatDuration(0);
      const total = calls.reduce((sum, call) => sum + (callDuration(call) ?? 0), 0);
      return `${calls.length}×${total > 0 ? ` · ${formatDuration(total)}` : ""}`;
    }
    const duration = calls[0] ? callDuration(calls[0], status) : undefined;
    return duration === undefined ? "" : formatDuration(duration);
  }
  if (status === "failed") return "failed";
  if (status === "suspended") return "review";
  if (status === "running" && loop && calls.length > 0) {
    calls.forEach((call) => callDuration(call));
    return `${calls.length}…`;
  }
  if (status === "running" && calls[0]) callDuration(calls[0], status);
  return "";
}

// Matches the program's steps to the calls the service reported running:
// a loop takes every call of its tool, any other step the next one of its name.
export function matchSteps(steps: readonly Step[], live: readonly ToolCall[], programStatus: string): StepView[] {
  const byName = new Map<string, ToolCall[]>();
  for (const call of live) {
    const list = byName.get(call.name);
    if (list) list.push(call);
    else byName.set(call.name, [call]);
  }
  const used = new Map<string, number>();
  return steps.map((step) => {
    const all = byName.get(step.name) ?? [];
    const from = used.get(step.name) ?? 0;
    const calls = step.marker === "loop" ? all.slice(from) : all.slice(from, from + 1);
    used.set(step.name, from + calls.length);
    const status = statusOf(calls, programStatus);
    return { step, calls, status, meta: metaOf(step, calls, status), color: status === "pending" ? undefined : effectColor(step.effect) };
  });
}

// The last step that got anywhere (0 when none did).
export function frontierOf(views: readonly { status: string }[]): number {
  for (let i = views.length - 1; i >= 0; i--) if (views[i]!.status !== "pending") return i;
  return 0;
}
