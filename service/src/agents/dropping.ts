import type { Agent } from "./agent.ts";
import { stream } from "./settle.ts";

// Its first stream breaks off mid-answer while the answer goes on, so the
// client has to pick the rest up after the last event it saw.
export const dropping: Agent = {
  async run(ctx) {
    await stream(ctx, "Part one of the answer. ", 10);
    await ctx.pause(50);
    ctx.dropStreams();
    await ctx.pause(typeof ctx.params.gapMs === "number" ? ctx.params.gapMs : 300);
    await stream(ctx, "Part two, sent after the break. ", 40);
    await stream(ctx, "The end.", 40);
  },
};
