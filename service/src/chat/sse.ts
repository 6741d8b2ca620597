import type { ServerResponse } from "node:http";

export function startEventStream(res: ServerResponse, headers: Record<string, string> = {}): void {
  res.writeHead(200, {
    "Content-Type": "text/event-stream; charset=utf-8",
    "Cache-Control": "no-cache",
    Connection: "keep-alive",
    ...headers,
  });
  res.flushHeaders();
}

// One block per event, written in one piece so that each event leaves at once.
export function writeEvent(res: ServerResponse, seq: number, name: string, data: unknown): void {
  res.write(`id: ${seq}\nevent: ${name}\ndata: ${JSON.stringify(data)}\n\n`);
}
