import type { Agent } from "./agent.ts";
import { settle, stream } from "./settle.ts";

// Wants to change an asset and asks first; goes ahead when approved and says
// so when declined. `params.holdMs` keeps it from taking the answer for a while.
export const approval: Agent = {
  async run(ctx) {
    await stream(ctx, "I will retitle the launch checklist.");
    const input = { asset_id: "ast_launch_checklist", name: "Launch checklist (final)" };
    const holdMs = typeof ctx.params.holdMs === "number" ? ctx.params.holdMs : 0;
    const { call, outcome } = await ctx.callTool({ name: "quenro_update_asset", input, effect: "write", title: "Rename asset", holdMs });
    if (outcome.kind === "approved") {
      ctx.completed(call, { id: input.asset_id, name: input.name }, { duration_ms: 240 });
      await stream(ctx, "\n\nDone: the checklist is now called *Launch checklist (final)*.");
      return;
    }
    settle(ctx, call, outcome);
    await stream(ctx, "\n\nUnderstood, I left the checklist as it is.");
  },
};
