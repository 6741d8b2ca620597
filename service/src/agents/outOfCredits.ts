import type { Agent } from "./agent.ts";

// The world's compute budget is spent: the turn ends with a billing error.
export const outOfCredits: Agent = {
  async run(ctx) {
    ctx.fail("This world has used up its compute budget.", "billing");
  },
};
