import type { Router, RequestContext } from "../http/router.ts";
import { HttpError, badRequest, notFound } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson } from "../http/io.ts";
import { isObject, optionalText, refuseUnknownKeys, requiredText } from "../http/fields.ts";
import type { User } from "../state/model.ts";
import { noticePage, sendHtml } from "../http/notice.ts";

export function integrationRoutes(router: Router): void {
  router.add("GET", "/api/providers", (ctx) => {
    const world = worldOf(ctx, requireUser(ctx), ctx.query.get("orgId"));
    sendJson(ctx.res, 200, ctx.runtime.integrations.providers(world));
  });

  router.add("GET", "/api/mcp/catalog", (ctx) => {
    worldOf(ctx, requireUser(ctx), ctx.query.get("orgId"));
    sendJson(ctx.res, 200, ctx.runtime.integrations.catalog());
  });

  router.add("GET", "/api/providers/:provider/browse", (ctx) => {
    const world = worldOf(ctx, requireUser(ctx), ctx.query.get("orgId"));
    const { provider, type } = assetType(ctx, world, ctx.query.get("type"));
    if (provider.requiresConnection && !provider.connected) {
      sendJson(ctx.res, 200, { items: [], needsConnection: true });
      return;
    }
    sendJson(ctx.res, 200, { items: ctx.runtime.integrations.list(provider.id, type.id), needsConnection: false });
  });

  // Creating and deleting at the provider. Refusals the user can act on come
  // back as `error` in a 200 answer, the way the provider reports them.
  router.add("POST", "/api/providers/:provider/crud", async (ctx) => {
    const user = requireUser(ctx);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["orgId", "sceneId", "type", "operation", "itemId", "accountId", "parentId", "fields", "name"]);
    const world = worldOf(ctx, user, requiredText(body, "orgId"));
    const sceneId = optionalText(body, "sceneId");
    if (sceneId !== undefined) requireScene(ctx, user, sceneId);
    const { provider, type } = assetType(ctx, world, requiredText(body, "type"));
    const state = ctx.runtime.integrations;
    const operation = requiredText(body, "operation");
    if (operation === "create") {
      if (!type.crud?.create) throw badRequest(`${type.name} cannot be created here`);
      const fields = body.fields === undefined ? {} : body.fields;
      if (!isObject(fields)) throw badRequest("fields must be an object when given");
      const missing = (type.crud.create.fields ?? []).find((f) => f.required && (fields[f.id] === undefined || fields[f.id] === ""));
      if (missing) {
        sendJson(ctx.res, 200, { error: `${missing.label ?? missing.id} is required` });
        return;
      }
      const name = optionalText(body, "name") ?? (typeof fields.url === "string" ? fields.url : `New ${type.name.toLowerCase()}`);
      sendJson(ctx.res, 200, { item: state.create(provider.id, type.id, name, `Created from Quenro`) });
    } else if (operation === "delete") {
      if (!type.crud?.delete) throw badRequest(`${type.name} cannot be deleted here`);
      const itemId = requiredText(body, "itemId");
      if (!state.remove(provider.id, type.id, itemId)) {
        sendJson(ctx.res, 200, { error: `${itemId} is no longer at ${provider.name}` });
        return;
      }
      sendJson(ctx.res, 200, { message: "Deleted" });
    } else {
      throw badRequest('operation must be "create" or "delete"');
    }
  });

  // The page a connection's new browser window opens. The provider's own
  // consent screen is out of reach, so the account is connected at once.
  router.add("GET", "/auth/:provider", connectAccountPage);
}

// The user sign-in pages share "/auth/github"; an address with `orgId` is an
// account connection instead.
export function isAccountConnection(ctx: RequestContext): boolean {
  return ctx.query.has("orgId");
}

export function connectAccountPage(ctx: RequestContext): void {
  const token = ctx.query.get("token");
  const user = token ? ctx.runtime.store.userForToken(token) : undefined;
  if (!user) {
    sendPage(ctx, 401, "Sign in to Quenro first, then connect the account again.");
    return;
  }
  if (ctx.query.get("client") !== "web") throw badRequest('client must be "web"');
  const world = worldOf(ctx, user, ctx.query.get("orgId"));
  // Reached also through the literal "/auth/github" route, which has no parameter.
  const provider = ctx.params.provider ?? ctx.path.split("/")[2]!;
  const names = ctx.runtime.integrations.connect(world, provider);
  if (names.length === 0) {
    sendPage(ctx, 404, `Nothing here signs in with ${provider}.`);
    return;
  }
  sendPage(ctx, 200, `${names.join(", ")} connected. You can close this window and return to Quenro.`);
}

function worldOf(ctx: RequestContext, user: User, orgId: string | null): string {
  if (!orgId) throw badRequest("orgId is required");
  const node = requireScene(ctx, user, orgId);
  if (node.parent_id !== null) throw badRequest("orgId must name a world");
  return node.id;
}

function assetType(ctx: RequestContext, world: string, typeId: string | null) {
  const provider = ctx.runtime.integrations.find(world, ctx.params.provider!);
  if (!provider) throw notFound(`no such provider: ${ctx.params.provider}`);
  const type = provider.assetTypes.find((t) => t.id === typeId);
  if (!type) throw new HttpError(400, `${provider.name} has no asset type ${typeId ?? ""}`.trim());
  return { provider, type };
}

function sendPage(ctx: RequestContext, status: number, message: string): void {
  sendHtml(ctx.res, status, noticePage(status === 200 ? "Account connected" : "Not connected", message));
}
