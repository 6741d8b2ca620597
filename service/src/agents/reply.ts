import type { Agent } from "./agent.ts";
import { stream } from "./settle.ts";

// The agent of local runs: a short streamed answer to whatever was asked.
export const reply: Agent = {
  async run(ctx) {
    ctx.reasoning("The user wrote a message; answer briefly.");
    await stream(ctx, `You said: **${ctx.input}**\n\nThis is the local stand-in service, so answers are scripted.`, 20);
  },
};
