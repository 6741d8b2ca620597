import type { ServerResponse } from "node:http";
import { HttpError } from "./errors.ts";

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

export function sendHtml(res: ServerResponse, status: number, html: string): void {
  res.writeHead(status, { "Content-Type": "text/html; charset=utf-8", "Content-Length": Buffer.byteLength(html), "Cache-Control": "no-store" });
  res.end(html);
}

// A page of the service's own that says one thing: a refusal, or that an
// action is done. Pages are opened in browsers and in frames of every size,
// so it is a small dark card that reads at a tile's size too.
export function noticePage(heading: string, message: string): string {
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(heading)} · Quenro</title>
<style>
  :root { color-scheme: dark; }
  html, body { height: 100%; }
  body { margin: 0; display: grid; place-items: center; background: #181818; color: #e8e8e8; font: 14px/1.5 system-ui, sans-serif; }
  main { box-sizing: border-box; width: min(100%, 420px); padding: 18px 20px; text-align: center; }
  h1 { margin: 0 0 4px; font-size: 15px; font-weight: 650; }
  p { margin: 0; color: #a3a3a3; }
</style></head>
<body><main><h1>${escapeHtml(heading)}</h1><p>${escapeHtml(message)}</p></main></body></html>`;
}

// Runs a page's handler; a refusal it throws is answered as a notice page
// with the refusal's status, worded for a person, instead of the plain text
// the API answers.
export function refusedAsPage(res: ServerResponse, words: (status: number) => [heading: string, message: string], page: () => void): void {
  try {
    page();
  } catch (error) {
    if (!(error instanceof HttpError)) throw error;
    sendHtml(res, error.status, noticePage(...words(error.status)));
  }
}
