import { summarizeInput } from "../chat/parts/summaries";

export type NodeKind = "unknown" | "map" | "if" | "transform" | "parallel" | "control" | "tool";
export type StepMarker = "loop" | "par" | undefined;

export type ProgramNode = Record<string, unknown>;

export interface Step {
  key: string;
  name: string;
  title?: string;
  id?: string;
  status?: string;
  icon?: string;
  effect?: string;
  summary: string;
  marker: StepMarker;
}

export function nodeKind(node: unknown): NodeKind {
  if (typeof node !== "object" || node === null || Array.isArray(node)) return "unknown";
  const op = (node as ProgramNode).op;
  if (typeof op !== "string") return "unknown";
  if (op === "core.map") return "map";
  if (op === "core.if") return "if";
  if (op === "core.let" || op === "core.ref") return "transform";
  if (op === "flow.parallel") return "parallel";
  if (/^(core|flow|data)\./.test(op)) return "control";
  return "tool";
}

export function nodeName(op: string): string {
  const dot = op.indexOf(".");
  return dot < 0 ? op : op.slice(dot + 1);
}

export function paramsOf(node: ProgramNode): Record<string, unknown> {
  const params = node.params;
  return typeof params === "object" && params !== null && !Array.isArray(params) ? (params as Record<string, unknown>) : {};
}

const listOf = (value: unknown): unknown[] | null => (Array.isArray(value) ? value : null);

function toolStep(node: ProgramNode, key: string, marker: StepMarker, summary: string): Step {
  const step: Step = { key, name: nodeName(node.op as string), summary, marker };
  for (const field of ["title", "id", "status", "icon", "effect"] as const) {
    if (typeof node[field] === "string") step[field] = node[field] as string;
  }
  return step;
}

// The program as the rows a person follows: one per tool it calls, a loop's
// body as one row, the branches of a parallel or an if in line.
export function flattenProgram(nodes: readonly unknown[], prefix = "s", marker: StepMarker = undefined): Step[] {
  const steps: Step[] = [];
  nodes.forEach((raw, i) => {
    const key = `${prefix}-${i}`;
    const kind = nodeKind(raw);
    const node = raw as ProgramNode;
    if (kind === "tool") {
      steps.push(toolStep(node, key, marker, summarizeInput(paramsOf(node))));
    } else if (kind === "map") {
      const over = paramsOf(node).over;
      const overText = typeof over === "string" ? over : null;
      const body = listOf(node.do) ?? [];
      const first = body.findIndex((child) => nodeKind(child) === "tool");
      if (first >= 0) {
        steps.push(toolStep(body[first] as ProgramNode, key, "loop", `over ${overText ?? "each"}`));
        body.forEach((child, j) => {
          if (j !== first) steps.push(...flattenProgram([child], `${key}b${j}`, "loop"));
        });
      } else {
        steps.push({ key, name: "map", summary: overText === null ? "" : `over ${overText}`, marker: "loop" });
        steps.push(...flattenProgram(body, `${key}b`, "loop"));
      }
    } else if (kind === "parallel") {
      (listOf(node.branches) ?? []).forEach((branch, b) => {
        steps.push(...flattenProgram(Array.isArray(branch) ? branch : [branch], `${key}p${b}`, "par"));
      });
    } else if (kind === "if") {
      steps.push(...flattenProgram(listOf(node.then) ?? [], `${key}t`, marker));
      steps.push(...flattenProgram(listOf(node.else) ?? [], `${key}e`, marker));
    } else if (typeof raw === "object" && raw !== null) {
      const body = listOf(node.body);
      if (body) steps.push(...flattenProgram(body, `${key}d`, marker));
    }
  });
  return steps;
}
