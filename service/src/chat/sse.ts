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
// A block without a name has no event line; text data goes out as it stands
// (a line each), anything else as JSON.
export function writeEvent(res: ServerResponse, seq: number, name: string | null, data: unknown): void {
  const event = name === null ? "" : `event: ${name}\n`;
  const lines = typeof data === "string" ? data.split("\n") : [JSON.stringify(data)];
  res.write(`id: ${seq}\n${event}${lines.map((line) => `data: ${line}\n`).join("")}\n`);
}
