import type { ToolCall } from "../chat/types";

// Calls that ask the user something are never answered by this computer.
const NEVER_AUTOMATIC = new Set(["ask_user", "run_program"]);

// Whether a call may run on this computer without a click: suspended for the
// client, a tool we can run, and addressed to no computer or to this one.
export function qualifiesForAutoRun(
  call: ToolCall,
  targetId: string | null | undefined,
  names: readonly string[] | undefined,
): boolean {
  if (call.status !== "suspended" || call.target !== "client") return false;
  if (NEVER_AUTOMATIC.has(call.name)) return false;
  if (names !== undefined && !names.includes(call.name)) return false;
  // An address that is not a text is no id of ours, whoever built the call.
  const address: unknown = call.targetAssetId;
  if (address !== undefined && address !== null) return typeof address === "string" && typeof targetId === "string" && targetId !== "" && targetId === address;
  return true;
}
