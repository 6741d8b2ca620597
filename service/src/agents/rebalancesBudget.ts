import type { Agent } from "./agent.ts";
import { settle, stream } from "./settle.ts";

// The seeded budget job: it wants to change two cells of the channel budget
// and waits for the user's approval before it does. `params.apply` makes the
// change in the scene once approved.
export const rebalancesBudget: Agent = {
  async run(ctx) {
    await stream(ctx, "I'd like to update 2 cells in Channel budget: $4,000 moves from Search to the podcast line. Approve?");
    const input = { asset_id: "ast_launch_budget", cells: { "podcasts.Budget": "$16,000", "search.Budget": "$5,500" } };
    const { call, outcome } = await ctx.callTool({ name: "quenro_update_cells", input, effect: "write", title: "Update 2 cells in Channel budget" });
    if (outcome.kind === "approved") {
      if (typeof ctx.params.apply === "function") ctx.params.apply();
      ctx.completed(call, { updated: 2 }, { duration_ms: 310 });
      await stream(ctx, "Done: the podcast line now has $16,000 for the quarter, and Search $5,500.");
      return;
    }
    settle(ctx, call, outcome);
    await stream(ctx, "Understood, I left the budget as it is.");
  },
};
