import type { Router, RequestContext } from "../http/router.ts";
import { badRequest, notFound } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson } from "../http/io.ts";
import { isObject, optionalObject, optionalText, refuseUnknownKeys, requiredObject, requiredText } from "../http/fields.ts";
import { actorOf } from "../state/store.ts";
import { newId } from "../state/ids.ts";
import type { Asset, SceneNode } from "../state/model.ts";

export function assetRoutes(router: Router): void {
  router.add("POST", "/api/scenes/:id/assets", async (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["name", "description", "type", "externalId", "accountId", "metadata", "view_config"]);
    const metadata = optionalObject(body, "metadata") ?? null;
    const now = new Date().toISOString();
    const type = requiredText(body, "type");
    const mark = integrationMark(ctx, node, type);
    const asset: Asset = {
      id: newId("ast"),
      type,
      name: requiredText(body, "name"),
      description: optionalText(body, "description") ?? "",
      icon: mark?.icon ?? null,
      color: mark?.color ?? null,
      health: "healthy",
      external_id: requiredText(body, "externalId", { nonEmpty: false }),
      external_url: typeof metadata?.url === "string" ? metadata.url : null,
      external_id_url: null,
      view_config: optionalObject(body, "view_config") ?? {},
      widget_data: null,
      fields: null,
      metadata,
      account_id: optionalText(body, "accountId") ?? null,
      layer_slug: null,
      created_at: now,
      updated_at: now,
      refreshed_at: null,
    };
    sendJson(ctx.res, 201, ctx.runtime.store.addAsset(node.id, asset, actorOf(user)));
  });

  // Registered beside ".../assets/:assetId"; the router prefers this literal.
  router.add("PUT", "/api/scenes/:id/assets/reorder", async (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["updates"]);
    if (!Array.isArray(body.updates)) throw badRequest("updates must be a list");
    // Every entry is checked before any is applied, so a bad request changes nothing.
    const updates = body.updates.map((entry, index) => {
      if (!isObject(entry) || typeof entry.asset_id !== "string" || !isObject(entry.view_config)) {
        throw badRequest(`updates[${index}] must be {asset_id, view_config}`);
      }
      requireAsset(ctx, node, entry.asset_id);
      return { id: entry.asset_id, patch: { view_config: entry.view_config } };
    });
    if (updates.length > 0) ctx.runtime.store.updateAssets(node.id, updates, actorOf(user), "Rearranged the grid");
    sendJson(ctx.res, 200, { ok: true, updated: updates.length });
  });

  router.add("PUT", "/api/scenes/:id/assets/:assetId", async (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const asset = requireAsset(ctx, node, ctx.params.assetId!);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["view_config"]);
    const viewConfig = requiredObject(body, "view_config");
    const [updated] = ctx.runtime.store.updateAssets(node.id, [{ id: asset.id, patch: { view_config: viewConfig } }], actorOf(user), `Changed the view of ${asset.name}`);
    sendJson(ctx.res, 200, updated);
  });

  router.add("POST", "/api/scenes/:id/assets/:assetId/layer", async (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const asset = requireAsset(ctx, node, ctx.params.assetId!);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["layer"]);
    if (!("layer" in body) || (body.layer !== "private" && body.layer !== null)) {
      throw badRequest('layer must be "private" or null');
    }
    const layer = body.layer as "private" | null;
    const message = layer === "private" ? `Hid ${asset.name} from the share link` : `Showed ${asset.name} on the share link`;
    const [updated] = ctx.runtime.store.updateAssets(node.id, [{ id: asset.id, patch: { layer_slug: layer } }], actorOf(user), message);
    sendJson(ctx.res, 200, updated);
  });

  router.add("DELETE", "/api/scenes/:id/assets/:assetId", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const asset = requireAsset(ctx, node, ctx.params.assetId!);
    ctx.runtime.store.removeAsset(node.id, asset.id, actorOf(user));
    sendJson(ctx.res, 200, { ok: true });
  });
}

// An asset brought in from an integration ("provider/type") wears its
// asset type's glyph in the provider's colour, as the browser showed it.
function integrationMark(ctx: RequestContext, node: SceneNode, type: string): { icon: string; color: string } | undefined {
  const [providerId, typeId] = type.split("/");
  const world = ctx.runtime.store.worldOf(node);
  const provider = providerId ? ctx.runtime.integrations.find(world.id, providerId) : undefined;
  const assetType = provider?.assetTypes.find((t) => t.id === typeId);
  return provider && assetType ? { icon: assetType.icon, color: provider.color } : undefined;
}

function requireAsset(ctx: RequestContext, node: SceneNode, assetId: string): Asset {
  const asset = ctx.runtime.store.asset(node.id, assetId);
  if (!asset) throw notFound(`asset not found: ${assetId}`);
  return asset;
}
