import type { AgentContext, StartedCall, ToolOutcome } from "./agent.ts";

export const DECLINED = "user_declined";

// Shows how a suspended call ended: a JSON answer is the tool's output, any
// other text its error, and the user's "no" a declined call. Answers the
// output, or null when there is none.
export function settle(ctx: AgentContext, call: StartedCall, outcome: ToolOutcome): unknown {
  if (outcome.kind === "approved") return null;
  if (outcome.output === DECLINED) {
    ctx.declined(call);
    return null;
  }
  try {
    const output: unknown = JSON.parse(outcome.output);
    ctx.completed(call, output);
    return output;
  } catch {
    ctx.failed(call, outcome.output);
    return null;
  }
}

// Streams a text a few words at a time, as a model would.
export async function stream(ctx: AgentContext, text: string, pauseMs = 0): Promise<void> {
  const pieces = text.match(/\S+\s*|\s+/g) ?? [];
  for (let i = 0; i < pieces.length; i += 3) {
    ctx.text(pieces.slice(i, i + 3).join(""));
    if (pauseMs > 0) await ctx.pause(pauseMs);
  }
}
