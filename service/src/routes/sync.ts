import type { Router } from "../http/router.ts";
import { HttpError } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";
import { syncRecord } from "../sync/records.ts";
import { followScene } from "../sync/eventStream.ts";

export function syncRoutes(router: Router): void {
  router.add("GET", "/api/scenes/:id/fetch", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    sendJson(ctx.res, 200, syncRecord(ctx.runtime.store, node, ctx.query.get("since")));
  });

  // An event stream cannot carry a header, so the token comes in the query.
  router.add("GET", "/api/scenes/:id/fetch/stream", (ctx) => {
    const { runtime } = ctx;
    const token = ctx.query.get("token");
    const user = token ? runtime.store.userForToken(token) : undefined;
    if (!user) throw new HttpError(401, "missing or invalid token");
    const node = requireScene(ctx, user);
    const store = runtime.store;
    let head: string | null = ctx.query.get("since");
    // The first record brings the client up to date at once; each later one
    // carries what changed since the record before it.
    followScene(ctx, node.id, () => {
      const record = syncRecord(store, node, head);
      head = record.head;
      return record;
    });
  });
}
