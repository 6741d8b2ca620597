import type { Agent } from "./agent.ts";
import { stream } from "./settle.ts";

const SECTION = `## Findings

The signup funnel lost most visitors between the pricing page and the form.
- Mobile visitors left **twice** as often as desktop ones.
- The form asked for a company name before an e-mail address.

| step | visitors | kept |
| --- | --- | --- |
| pricing | 4,210 | 100 % |
| form | 1,630 | 39 % |
| done | 912 | 22 % |

`;

// A reply long enough to watch it stream: `params.sections` sections
// (3 by default), a few words every `params.pauseMs` milliseconds (15).
export const longReply: Agent = {
  async run(ctx) {
    const sections = typeof ctx.params.sections === "number" ? ctx.params.sections : 3;
    const pauseMs = typeof ctx.params.pauseMs === "number" ? ctx.params.pauseMs : 15;
    for (let i = 0; i < sections; i++) await stream(ctx, SECTION, pauseMs);
    await stream(ctx, "That is the whole report.", pauseMs);
  },
};
