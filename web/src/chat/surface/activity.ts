import { previewOf } from "../parts/preview";
import { isInlineShown } from "../parts/ShownView";
import type { ToolCall } from "../types";

export const FOLDED_ROWS = 5;

const SCENE_WRITE = /^quenro_(?:add|create|update|write|pin|snapshot)_/;
const WRITE_EFFECTS = new Set(["write", "approval", "destroy"]);

export function isSceneWrite(call: ToolCall): boolean {
  return SCENE_WRITE.test(call.name);
}

function writes(call: ToolCall): boolean {
  return isSceneWrite(call) || WRITE_EFFECTS.has(call.effect ?? "");
}

const busy = (call: ToolCall) => call.status === "failed" || call.status === "suspended" || call.status === "running";

// The calls a folded block still shows: what needs attention, what changed
// something, the first call and then the latest ones, in list order.
export function foldedRows(calls: readonly ToolCall[]): { shown: ToolCall[]; hidden: number } {
  if (calls.length <= FOLDED_ROWS) return { shown: [...calls], hidden: 0 };
  const chosen = new Set<number>();
  const take = (test: (call: ToolCall, index: number) => boolean) => {
    calls.forEach((call, index) => {
      if (chosen.size < FOLDED_ROWS && test(call, index)) chosen.add(index);
    });
  };
  take(busy);
  take((call) => writes(call) || previewOf(call) !== null || isInlineShown(call));
  take((_, index) => index === 0);
  for (let index = calls.length - 1; index >= 0 && chosen.size < FOLDED_ROWS; index--) chosen.add(index);
  const shown = [...chosen].sort((a, b) => a - b).map((index) => calls[index]!);
  return { shown, hidden: calls.length - shown.length };
}

export type FoldState = "failed" | "suspended" | "running" | "completed";

export function foldState(all: readonly ToolCall[], streaming: boolean): FoldState {
  if (all.some((call) => call.status === "failed")) return "failed";
  if (all.some((call) => call.status === "suspended")) return "suspended";
  if (streaming || all.some((call) => call.status === "running")) return "running";
  return "completed";
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

// "12 ops · 1 running · 2 scene updates · 4 reads", over every call and child.
export function foldSummary(all: readonly ToolCall[]): string {
  const count = (test: (call: ToolCall) => boolean) => all.filter(test).length;
  const pieces = [plural(all.length, "op")];
  const running = count((c) => c.status === "running");
  const review = count((c) => c.status === "suspended");
  const failed = count((c) => c.status === "failed");
  if (running > 0) pieces.push(`${running} running`);
  if (review > 0) pieces.push(`${review} review`);
  if (failed > 0) pieces.push(`${failed} failed`);
  const sceneUpdates = count(isSceneWrite);
  const assets = count((c) => previewOf(c) !== null);
  if (sceneUpdates > 0) pieces.push(plural(sceneUpdates, "scene update"));
  else if (assets > 0) pieces.push(plural(assets, "asset"));
  const written = count((c) => WRITE_EFFECTS.has(c.effect ?? ""));
  if (pieces.length < 4 && written > 0) pieces.push(plural(written, "write"));
  const read = count((c) => c.effect === "read");
  if (pieces.length < 4 && read > 0) pieces.push(plural(read, "read"));
  return pieces.slice(0, 4).join(" · ");
}

// Every tool part whose call has a parent, listed under that parent's id.
export function childrenByParent(calls: readonly ToolCall[]): Map<string, ToolCall[]> {
  const children = new Map<string, ToolCall[]>();
  for (const call of calls) {
    if (call.parentId === undefined) continue;
    const list = children.get(call.parentId);
    if (list) list.push(call);
    else children.set(call.parentId, [call]);
  }
  return children;
}
