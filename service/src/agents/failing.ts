import type { Agent } from "./agent.ts";
import { stream } from "./settle.ts";

// Starts to answer, then its provider gives up.
export const failing: Agent = {
  async run(ctx) {
    await stream(ctx, "Looking into the numbers now", 10);
    ctx.fail("[anthropic] 529 {\"error\":{\"type\":\"overloaded_error\",\"message\":\"Overloaded\"}}", "server_error");
  },
};
