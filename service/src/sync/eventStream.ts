import type { RequestContext } from "../http/router.ts";

const KEEP_ALIVE_MS = 15_000;

// Opens an event stream that sends `message()` at once and again after every
// change of the scene, until the client goes or a reset closes all streams.
export function followScene(ctx: RequestContext, sceneId: string, message: () => unknown): void {
  const { runtime, res, req } = ctx;
  const store = runtime.store;
  res.writeHead(200, {
    "Content-Type": "text/event-stream; charset=utf-8",
    "Cache-Control": "no-cache",
    Connection: "keep-alive",
  });
  const send = () => res.write(`data: ${JSON.stringify(message())}\n\n`);
  send();
  const stopListening = store.onChange((changed) => {
    if (changed === sceneId) send();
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
}
