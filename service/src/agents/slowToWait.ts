import type { Agent } from "./agent.ts";
import { settle, stream } from "./settle.ts";

// Suspends a call for this computer but takes `params.holdMs` (none by
// default) before it is ready for the answer, and answers a turn sent while
// the call waits over `params.interjectMs` (600 by default): answers sent
// while it streams get 409.
export const slowToWait: Agent = {
  async run(ctx) {
    await stream(ctx, "I need the list of files in your home folder.");
    const holdMs = typeof ctx.params.holdMs === "number" ? ctx.params.holdMs : 0;
    const { call, outcome } = await ctx.callTool({ name: "host_list_dir", input: { path: "~" }, target: "client", effect: "read", holdMs });
    settle(ctx, call, outcome);
    await stream(ctx, outcome.kind === "output" && outcome.output === "user_declined" ? "\n\nNo problem, I skipped it." : "\n\nGot it.");
  },
  async interject(ctx, text) {
    const words = `Noted: "${text}". The folder list is still pending.`.split(/(?<= )/);
    const pauseMs = (typeof ctx.params.interjectMs === "number" ? ctx.params.interjectMs : 600) / words.length;
    for (const word of words) {
      ctx.text(word);
      await ctx.pause(pauseMs);
    }
  },
};
