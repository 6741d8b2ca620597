import type { ToolCall } from "../types";

export interface RepeatGroup {
  call: ToolCall;
  count: number;
}

// Runs of the same finished call with the same input show as one row.
export function groupRepeats(calls: readonly ToolCall[]): RepeatGroup[] {
  const groups: RepeatGroup[] = [];
  let lastInput = "";
  for (const call of calls) {
    const input = JSON.stringify(call.input ?? null);
    const group = groups[groups.length - 1];
    if (group && group.call.status === "completed" && call.status === "completed" && group.call.name === call.name && input === lastInput) {
      group.count += 1;
      continue;
    }
    groups.push({ call, count: 1 });
    lastInput = input;
  }
  return groups;
}
