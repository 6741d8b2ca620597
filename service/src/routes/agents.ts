import type { Router } from "../http/router.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";
import { SCENE_AGENTS } from "../state/seedAgents.ts";

export function agentRoutes(router: Router): void {
  router.add("GET", "/api/scenes/:id/agents", (ctx) => {
    const user = requireUser(ctx);
    requireScene(ctx, user);
    sendJson(ctx.res, 200, SCENE_AGENTS);
  });
}
