import type { IncomingMessage, ServerResponse } from "node:http";

// The app's page is served from the shell's custom scheme; browser tests load
// the front end from a loopback development server on any port.
const APP_ORIGIN = "quenro://app";
const LOOPBACK_ORIGIN = /^http:\/\/(127\.0\.0\.1|localhost)(:\d{1,5})?$/;

const EXPOSED_HEADERS = "X-Quenro-Job-Id, Content-Disposition";

export function isAllowedOrigin(origin: string): boolean {
  return origin === APP_ORIGIN || LOOPBACK_ORIGIN.test(origin);
}

// Adds the CORS headers for an allowed origin. Answers a preflight itself and
// then returns true; the caller stops there.
export function handleCors(req: IncomingMessage, res: ServerResponse): boolean {
  const origin = req.headers.origin;
  const allowed = origin !== undefined && isAllowedOrigin(origin);
  if (allowed) {
    res.setHeader("Access-Control-Allow-Origin", origin);
    res.setHeader("Vary", "Origin");
    res.setHeader("Access-Control-Expose-Headers", EXPOSED_HEADERS);
  }
  const isPreflight = req.method === "OPTIONS" && req.headers["access-control-request-method"] !== undefined;
  if (!isPreflight) return false;
  if (!allowed) {
    res.writeHead(403, { "Content-Type": "text/plain; charset=utf-8" });
    res.end(`origin not allowed: ${origin ?? "(none)"}`);
    return true;
  }
  res.writeHead(204, {
    "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
    "Access-Control-Allow-Headers": req.headers["access-control-request-headers"] ?? "Authorization, Content-Type",
    "Access-Control-Max-Age": "600",
  });
  res.end();
  return true;
}
