import type { Router } from "../http/router.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";

// Prompts an empty scene offers to get going, phrased for the scene at hand.
export function welcomeRoutes(router: Router): void {
  router.add("GET", "/api/scenes/:id/welcome", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    sendJson(ctx.res, 200, {
      suggestions: [
        { label: "Plan the first week", prompt: `Draft a plan for the first week of "${node.name}" as a checklist note.` },
        { label: "Find what to connect", prompt: `Which tools and documents should "${node.name}" bring in? Suggest the assets to add.` },
        { label: "Write a one-page brief", prompt: `Write a one-page brief for "${node.name}": goal, audience, timeline and open questions.` },
      ],
    });
  });
}
