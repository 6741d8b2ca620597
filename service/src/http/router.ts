import type { IncomingMessage, ServerResponse } from "node:http";
import { HttpError } from "./errors.ts";
import type { Runtime } from "../runtime.ts";

export interface RequestContext {
  req: IncomingMessage;
  res: ServerResponse;
  params: Record<string, string>;
  query: URLSearchParams;
  path: string;
  runtime: Runtime;
}

export type Handler = (ctx: RequestContext) => Promise<void> | void;

interface Route {
  method: string;
  segments: string[];
  literalCount: number;
  handler: Handler;
}

export type RouteTable = (router: Router) => void;

// Path patterns are written like "/api/scenes/:id/assets/:assetId". Each path
// segment is percent-decoded before it is matched, so an id arrives the same
// whether the caller inserted it encoded or as it stands. Where two patterns
// match (".../assets/reorder" and ".../assets/:assetId"), the one with more
// literal segments wins, so registration order never matters.
export class Router {
  private readonly routes: Route[] = [];

  add(method: string, pattern: string, handler: Handler): this {
    const segments = split(pattern);
    this.routes.push({
      method,
      segments,
      literalCount: segments.filter((s) => !s.startsWith(":")).length,
      handler,
    });
    return this;
  }

  use(table: RouteTable): this {
    table(this);
    return this;
  }

  resolve(method: string, rawPath: string): { handler: Handler; params: Record<string, string> } {
    const segments = split(rawPath).map(decodeSegment);
    let best: { route: Route; params: Record<string, string> } | undefined;
    const allowed = new Set<string>();
    for (const route of this.routes) {
      const params = matchSegments(route.segments, segments);
      if (!params) continue;
      allowed.add(route.method);
      if (route.method !== method) continue;
      if (!best || route.literalCount > best.route.literalCount) best = { route, params };
    }
    if (best) return { handler: best.route.handler, params: best.params };
    if (allowed.size > 0) {
      const allow = [...allowed].sort().join(", ");
      throw new HttpError(405, `method ${method} not allowed on ${rawPath}`, { Allow: allow });
    }
    throw new HttpError(404, `no such resource: ${method} ${rawPath}`);
  }
}

function split(path: string): string[] {
  // The first piece is the empty text before the leading "/".
  return path.split("/").slice(1);
}

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    throw new HttpError(400, `path segment is not valid percent-encoding: ${segment}`);
  }
}

function matchSegments(pattern: string[], actual: string[]): Record<string, string> | undefined {
  if (pattern.length !== actual.length) return undefined;
  const params: Record<string, string> = {};
  for (let i = 0; i < pattern.length; i++) {
    const want = pattern[i]!;
    const have = actual[i]!;
    if (want.startsWith(":")) {
      if (have === "") return undefined;
      params[want.slice(1)] = have;
    } else if (want !== have) {
      return undefined;
    }
  }
  return params;
}
