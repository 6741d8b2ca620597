import type { Router } from "../http/router.ts";
import { HttpError, badRequest, notFound } from "../http/errors.ts";
import { userForHeader } from "../http/auth.ts";
import { readBody, sendJson } from "../http/io.ts";

const HEARTBEAT_BODY_LIMIT = 64 * 1024;

// Workstations report themselves here. Every heartbeat that arrives is
// recorded as received (readable through the test control), also the ones
// that are refused, so tests can see exactly what a client sent.
export function heartbeatRoutes(router: Router): void {
  router.add("POST", "/api/assets/:id/heartbeat", async (ctx) => {
    const raw = (await readBody(ctx.req, HEARTBEAT_BODY_LIMIT)).toString("utf8");
    let body: unknown = raw;
    let parsed = true;
    try {
      body = JSON.parse(raw);
    } catch {
      parsed = false;
    }
    const user = userForHeader(ctx);
    ctx.runtime.heartbeats.push({
      asset_id: ctx.params.id!,
      authorized: user !== undefined,
      content_type: ctx.req.headers["content-type"] ?? null,
      body,
      received_at: new Date().toISOString(),
    });
    if (!user) throw new HttpError(401, "missing or invalid bearer token");
    if (!parsed) throw badRequest("heartbeat body is not JSON");
    const store = ctx.runtime.store;
    const asset = store.findAsset(ctx.params.id!);
    const scene = asset && store.allNodes().find((n) => store.asset(n.id, asset.id) !== undefined);
    if (!asset || !scene || !store.canAccess(user, scene)) throw notFound(`asset not found: ${ctx.params.id}`);
    sendJson(ctx.res, 200, { ok: true, asset_id: asset.id, received_at: new Date().toISOString() });
  });
}
