import type { Router, RequestContext } from "../http/router.ts";
import { badRequest } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson, type JsonObject } from "../http/io.ts";
import { isObject, optionalText, refuseUnknownKeys, requiredText } from "../http/fields.ts";
import { actorOf } from "../state/store.ts";
import { newId } from "../state/ids.ts";
import { newMember, type SceneNode, type User } from "../state/model.ts";

// Worlds and scenes: a world is a scene without a parent.
export function sceneRoutes(router: Router): void {
  router.add("GET", "/api/worlds", (ctx) => {
    const user = requireUser(ctx);
    sendJson(ctx.res, 200, ctx.runtime.store.worldsFor(user));
  });

  router.add("POST", "/api/worlds", async (ctx) => {
    const user = requireUser(ctx);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["name", "iconName", "tint"]);
    sendJson(ctx.res, 201, createNode(ctx, user, body, null));
  });

  router.add("POST", "/api/scenes", async (ctx) => {
    const user = requireUser(ctx);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["name", "parentId", "iconName", "tint"]);
    const parent = requireScene(ctx, user, requiredText(body, "parentId"));
    sendJson(ctx.res, 201, createNode(ctx, user, body, parent));
  });

  router.add("GET", "/api/scenes/:id/children", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    sendJson(ctx.res, 200, ctx.runtime.store.children(node.id));
  });

  router.add("PUT", "/api/scenes/:id", async (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const body = await readJsonObject(ctx.req);
    const { patch, message } = scenePatch(node, body);
    sendJson(ctx.res, 200, ctx.runtime.store.updateNode(node.id, patch, actorOf(user), message));
  });

  router.add("GET", "/api/scenes/:id/history", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const limit = boundedLimit(ctx.query.get("limit"));
    const commits = ctx.runtime.store.log(node.id).reverse().slice(0, limit);
    sendJson(ctx.res, 200, {
      commits: commits.map((c) => ({
        hash: c.head,
        parentHash: c.parentHead ?? undefined,
        message: c.message,
        timestamp: c.at,
        actor: c.actor ?? undefined,
        changedAssetCount: c.assets.length,
        preview: c.assets
          .map((id) => ctx.runtime.store.asset(node.id, id))
          .filter((a) => a !== undefined)
          .map((a) => ({ id: a.id, name: a.name, type: a.type })),
      })),
    });
  });
}

function createNode(ctx: RequestContext, user: User, body: JsonObject, parent: SceneNode | null): SceneNode {
  const store = ctx.runtime.store;
  const name = requiredText(body, "name").trim();
  const now = new Date().toISOString();
  const node: SceneNode = {
    id: newId(parent === null ? "wld" : "scn"),
    slug: store.freeSlug(name, parent?.id ?? null),
    name,
    description: "",
    icon_name: optionalText(body, "iconName") ?? null,
    tint: optionalText(body, "tint") ?? null,
    parent_id: parent?.id ?? null,
    is_visible_to_org: true,
    notify_on_complete: false,
    settings: { requireApproval: false },
    is_archived: false,
    created_at: now,
    updated_at: now,
  };
  const owner = newMember({
    name: user.name || user.email,
    github_username: user.github_username,
    email: user.email,
    avatar_url: user.avatar_url,
    role: "owner",
    joined_at: now,
  });
  return store.createNode(node, owner, actorOf(user));
}

// The settings sheet sends one change at a time; each key maps onto one
// field of the record.
function scenePatch(node: SceneNode, body: JsonObject): { patch: Partial<SceneNode>; message: string } {
  refuseUnknownKeys(body, ["name", "description", "isVisibleToOrg", "notifyOnComplete", "settings", "isArchived"]);
  const patch: Partial<SceneNode> = {};
  const changed: string[] = [];
  if ("name" in body) {
    patch.name = requiredText(body, "name").trim();
    changed.push("name");
  }
  if ("description" in body) {
    patch.description = requiredText(body, "description", { nonEmpty: false });
    changed.push("description");
  }
  if ("isVisibleToOrg" in body) {
    patch.is_visible_to_org = requiredBoolean(body, "isVisibleToOrg");
    changed.push("visibility");
  }
  if ("notifyOnComplete" in body) {
    patch.notify_on_complete = requiredBoolean(body, "notifyOnComplete");
    changed.push("notifications");
  }
  if ("settings" in body) {
    const settings = body.settings;
    if (!isObject(settings) || typeof settings.requireApproval !== "boolean") {
      throw badRequest("settings must be an object whose requireApproval is true or false");
    }
    patch.settings = { ...settings, requireApproval: settings.requireApproval };
    changed.push("settings");
  }
  if ("isArchived" in body) {
    if (body.isArchived !== true) throw badRequest("isArchived can only be set to true");
    patch.is_archived = true;
    return { patch, message: `Archived ${node.name}` };
  }
  if (changed.length === 0) throw badRequest("nothing to change");
  return { patch, message: `Changed ${changed.join(", ")} of ${node.name}` };
}

function requiredBoolean(body: JsonObject, key: string): boolean {
  const value = body[key];
  if (typeof value !== "boolean") throw badRequest(`${key} must be true or false`);
  return value;
}

function boundedLimit(text: string | null): number {
  if (text === null) return 40;
  const limit = Number(text);
  if (!Number.isInteger(limit) || limit < 1) throw badRequest("limit must be a positive whole number");
  return Math.min(limit, 200);
}
