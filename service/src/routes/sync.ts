import type { Router } from "../http/router.ts";
import { HttpError } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";
import { syncRecord } from "../sync/records.ts";

const KEEP_ALIVE_MS = 15_000;

export function syncRoutes(router: Router): void {
  router.add("GET", "/api/scenes/:id/fetch", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    sendJson(ctx.res, 200, syncRecord(ctx.runtime.store, node, ctx.query.get("since")));
  });

  // An event stream cannot carry a header, so the token comes in the query.
  router.add("GET", "/api/scenes/:id/fetch/stream", (ctx) => {
    const { runtime, res, req } = ctx;
    const token = ctx.query.get("token");
    const user = token ? runtime.store.userForToken(token) : undefined;
    if (!user) throw new HttpError(401, "missing or invalid token");
    const node = requireScene(ctx, user);
    const store = runtime.store;

    res.writeHead(200, {
      "Content-Type": "text/event-stream; charset=utf-8",
      "Cache-Control": "no-cache",
      Connection: "keep-alive",
    });
    let head: string | null = ctx.query.get("since");
    const send = () => {
      const record = syncRecord(store, node, head);
      head = record.head;
      res.write(`data: ${JSON.stringify(record)}\n\n`);
    };
    // The first record brings the client up to date at once; each later one
    // carries what changed since the record before it.
    send();
    const stopListening = store.onChange((sceneId) => {
      if (sceneId === node.id) send();
    });
    const keepAlive = setInterval(() => res.write(": keep-alive\n\n"), KEEP_ALIVE_MS);
    let closed = false;
    const stream = {
      close: () => {
        if (closed) return;
        closed = true;
        clearInterval(keepAlive);
        stopListening();
        forget();
        res.end();
      },
    };
    const forget = runtime.sync.add(stream);
    req.on("close", stream.close);
    res.on("error", stream.close);
  });
}
