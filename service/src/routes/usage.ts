import { createHash } from "node:crypto";
import type { Router } from "../http/router.ts";
import { badRequest } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";

const PERIOD_DAYS: Record<string, number> = { day: 1, week: 7, month: 30, all: 90 };

// Usage figures are made up but steady: the same scene and day always give
// the same numbers, and a world's figures are the sum of its scenes'.
export function usageRoutes(router: Router): void {
  router.add("GET", "/api/usage", (ctx) => {
    const user = requireUser(ctx);
    const scope = ctx.query.get("scope");
    const period = ctx.query.get("period") ?? "";
    if (scope !== "org" && scope !== "scene") throw badRequest('scope must be "org" or "scene"');
    if (!(period in PERIOD_DAYS)) throw badRequest('period must be "day", "week", "month" or "all"');
    const node = requireScene(ctx, user, ctx.query.get("id") ?? "");
    const store = ctx.runtime.store;
    const sceneIds = scope === "org"
      ? [node.id, ...store.allNodes().filter((n) => n.id !== node.id && store.worldOf(n).id === node.id).map((n) => n.id)]
      : [node.id];

    const days = PERIOD_DAYS[period]!;
    // Newest first, today included: the sheet lists the first fortnight of
    // the answer, which is the one a user looks back on.
    const byDay = [];
    let requests = 0;
    let inputTokens = 0;
    for (let d = 0; d < days; d++) {
      const date = new Date(Date.now() - d * 86_400_000).toISOString().slice(0, 10);
      let cost = 0;
      for (const id of sceneIds) {
        const n = figure(`${id}:${date}`);
        cost += n / 400;
        requests += n % 40;
        inputTokens += n * 90;
      }
      byDay.push({ date, cost: round(cost) });
    }
    const total = round(byDay.reduce((sum, day) => sum + day.cost, 0));
    sendJson(ctx.res, 200, {
      totals: { estimatedCost: total, inputTokens, outputTokens: Math.round(inputTokens / 4), requestCount: requests, hasEstimates: true },
      byDay,
      byProvider: [
        { provider: "anthropic", cost: round(total * 0.7), requestCount: Math.round(requests * 0.6), hasEstimates: false,
          accounts: [
            { name: "Team key", cost: round(total * 0.5), requestCount: Math.round(requests * 0.45) },
            { name: "Personal key", cost: round(total * 0.7) - round(total * 0.5), requestCount: Math.round(requests * 0.6) - Math.round(requests * 0.45) },
          ] },
        { provider: "openai", cost: round(total * 0.3), requestCount: requests - Math.round(requests * 0.6), hasEstimates: true,
          accounts: [{ name: "Default", cost: round(total * 0.3), requestCount: requests - Math.round(requests * 0.6) }] },
      ],
      byModel: [
        { model: "claude-sonnet", cost: round(total * 0.7), requestCount: Math.round(requests * 0.6) },
        { model: "gpt-4o-mini", cost: round(total * 0.3), requestCount: requests - Math.round(requests * 0.6) },
      ],
    });
  });
}

function figure(key: string): number {
  return createHash("sha256").update(key).digest().readUInt16BE(0) % 800;
}

function round(value: number): number {
  return Math.round(value * 100) / 100;
}
