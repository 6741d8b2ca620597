import type { Agent } from "./agent.ts";
import { settle, stream } from "./settle.ts";

// Asks another computer (not this one) to list a folder, so the call waits
// for a click here; tests decline it.
export const elsewhere: Agent = {
  async run(ctx) {
    await stream(ctx, "I will ask the build machine for its folder list.");
    const { call, outcome } = await ctx.callTool({
      name: "host_list_dir",
      input: { path: "~/builds" },
      target: "client",
      targetAssetId: "host_000000000000000000000000",
      effect: "read",
    });
    settle(ctx, call, outcome);
    await stream(ctx, outcome.kind === "output" && outcome.output === "user_declined" ? "\n\nAll right, I will not look there." : "\n\nThanks.");
  },
};
