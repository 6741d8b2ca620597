import type { ToolCall } from "../types";

// Calls whose durations the service does not send are timed here, from the
// moment a call is first shown running to the moment it is first shown done.
const started = new Map<string, number>();
const measured = new Map<string, number>();

export function callDuration(call: ToolCall, status: string = call.status): number | undefined {
  if (call.durationMs !== undefined) return call.durationMs;
  const known = measured.get(call.id);
  if (known !== undefined) return known;
  if (status === "running") {
    if (!started.has(call.id)) started.set(call.id, performance.now());
    return undefined;
  }
  if (status === "completed" || status === "failed") {
    const start = started.get(call.id);
    const duration = start === undefined ? 0 : Math.round(performance.now() - start);
    measured.set(call.id, duration);
    started.delete(call.id);
    return duration;
  }
  return undefined;
}

export function formatDuration(ms: number): string {
  return ms < 1000 ? `${Math.round(ms)}ms` : `${(ms / 1000).toFixed(1)}s`;
}
