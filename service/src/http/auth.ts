import { HttpError } from "./errors.ts";
import type { RequestContext } from "./router.ts";
import type { User, SceneNode } from "../state/model.ts";

export function bearerToken(header: string | undefined): string | null {
  if (header === undefined || !header.startsWith("Bearer ")) return null;
  const token = header.slice("Bearer ".length);
  return token === "" ? null : token;
}

export function userForHeader(ctx: RequestContext): User | undefined {
  const token = bearerToken(ctx.req.headers.authorization);
  return token === null ? undefined : ctx.runtime.store.userForToken(token);
}

export function requireUser(ctx: RequestContext): User {
  const user = userForHeader(ctx);
  if (!user) throw new HttpError(401, "missing or invalid bearer token");
  return user;
}

// A scene the caller may not see answers exactly like one that does not
// exist, so ids of other people's scenes cannot be probed.
export function requireScene(ctx: RequestContext, user: User, id = ctx.params.id!): SceneNode {
  const node = ctx.runtime.store.node(id);
  if (!node || !ctx.runtime.store.canAccess(user, node)) throw new HttpError(404, `scene not found: ${id}`);
  return node;
}
