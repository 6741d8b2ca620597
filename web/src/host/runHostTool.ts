import { invokeCommand } from "../native/commandInterface";
import type { ToolCall } from "../chat/types";
import { hostToolCommands } from "./hostTools";

export type ClientToolAnswer = { output: unknown } | { error: unknown };

// Runs an agent's call through the native command of its name. The agent's
// input goes through unchanged: the native side reads and guards it.
export async function runHostTool(call: ToolCall): Promise<ClientToolAnswer> {
  const command = Object.hasOwn(hostToolCommands, call.name) ? hostToolCommands[call.name] : undefined;
  if (command === undefined) return { error: `Unknown host tool: ${call.name}` };
  try {
    return { output: await invokeCommand(command, { input: call.input ?? {} }) };
  } catch (failure) {
    return { error: failureText(failure) };
  }
}

function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  const message = (failure as { message?: unknown } | null)?.message;
  return typeof message === "string" ? message : String(failure);
}
