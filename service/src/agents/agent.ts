// A scripted agent: what the stand-in answers in a chat. An agent writes its
// turn through the context and waits on the context for the user (or this
// computer) to answer a tool call; the stand-in does the protocol.

export interface ToolCallSpec {
  name: string;
  input?: Record<string, unknown>;
  // "client" for a call this computer runs; absent for one the user approves.
  target?: "client" | "approval";
  // The computer the call is meant for, as the event carries it (any JSON,
  // so tests can send one that is not a text), under `addressKey`
  // ("targetAssetId" unless set).
  targetAssetId?: unknown;
  addressKey?: "targetAssetId" | "target_asset_id";
  // A second computer under `target_asset_id`, beside the first, so tests
  // can send a call whose two spellings disagree.
  snakeCaseAddress?: unknown;
  icon?: string;
  title?: string;
  effect?: string;
  // How long the stand-in keeps streaming after the suspension before it is
  // ready to take the answer; answers that come sooner are refused with 409.
  holdMs?: number;
}

export type ToolOutcome = { kind: "approved" } | { kind: "output"; output: string };

export interface StartedCall {
  id: string;
  name: string;
}

export interface AgentContext {
  // The user's text of the turn that started this run, and the test's settings.
  readonly input: string;
  readonly params: Record<string, unknown>;
  // The `local_harness` of the latest request, or null.
  harness(): Record<string, unknown> | null;
  text(delta: string): void;
  reasoning(delta: string): void;
  started(name: string, input?: Record<string, unknown>, decorations?: Record<string, unknown>): StartedCall;
  completed(call: StartedCall, output: unknown, decorations?: Record<string, unknown>): void;
  failed(call: StartedCall, error: unknown): void;
  // Records that the user declined the call (the snapshots show it rejected).
  declined(call: StartedCall): void;
  // Suspends the run on a tool call until it is approved or answered.
  callTool(spec: ToolCallSpec): Promise<{ call: StartedCall; outcome: ToolOutcome }>;
  pause(ms: number): Promise<void>;
  // Ends the turn with response.failed.
  fail(message: string, type?: string): void;
  // Cuts every open stream of the current response; the run goes on.
  dropStreams(): void;
  // Sends a block as it stands: any event name, or none (null); text data
  // goes out unquoted.
  send(name: string | null, data: unknown): void;
  // Ends the turn with this block instead of response.completed.
  end(name: string | null, data: unknown): void;
}

export interface Agent {
  // What the agent answers to a turn while a call of its run still waits.
  interject?(ctx: AgentContext, text: string): Promise<void>;
  run(ctx: AgentContext): Promise<void>;
}
