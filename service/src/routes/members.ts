import type { Router } from "../http/router.ts";
import { HttpError, badRequest, notFound } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson } from "../http/io.ts";
import { refuseUnknownKeys, requiredText } from "../http/fields.ts";
import { actorOf } from "../state/store.ts";
import { newMember, type Member } from "../state/model.ts";

export function memberRoutes(router: Router): void {
  router.add("GET", "/api/scenes/:id/members", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    sendJson(ctx.res, 200, ctx.runtime.store.members(node.id));
  });

  // An invitation by e-mail or by GitHub account; the person joins later.
  router.add("POST", "/api/scenes/:id/members", async (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const body = await readJsonObject(ctx.req);
    const byEmail = "email" in body;
    refuseUnknownKeys(body, byEmail ? ["email", "role"] : ["githubId", "githubUsername", "name", "role"]);
    const role = requiredText(body, "role");
    if (role !== "member") throw badRequest('role must be "member"');
    const existing = ctx.runtime.store.members(node.id);
    const invited_at = new Date().toISOString();
    let member: Member;
    if (byEmail) {
      const email = requiredText(body, "email").trim();
      if (!email.includes("@")) throw badRequest("email must be an e-mail address");
      if (existing.some((m) => m.email?.toLowerCase() === email.toLowerCase())) {
        throw new HttpError(409, `${email} is already a member`);
      }
      const known = ctx.runtime.store.userByEmail(email);
      member = newMember({ name: known?.name || email.split("@")[0]!, role, email, invited_at });
    } else {
      if (typeof body.githubId !== "number") throw badRequest("githubId must be a number");
      const login = requiredText(body, "githubUsername");
      if (existing.some((m) => m.github_username === login)) throw new HttpError(409, `${login} is already a member`);
      member = newMember({
        name: requiredText(body, "name"),
        role,
        github_username: login,
        avatar_url: `https://avatars.example.com/${encodeURIComponent(login)}.png`,
        invited_at,
      });
    }
    sendJson(ctx.res, 201, ctx.runtime.store.addMember(node.id, member, actorOf(user)));
  });

  router.add("DELETE", "/api/scenes/:id/members/:memberId", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    const member = ctx.runtime.store.members(node.id).find((m) => m.id === ctx.params.memberId);
    if (!member) throw notFound(`member not found: ${ctx.params.memberId}`);
    if (member.role === "owner") throw new HttpError(403, "The owner cannot be removed");
    ctx.runtime.store.removeMember(node.id, member.id, actorOf(user));
    sendJson(ctx.res, 200, { ok: true });
  });
}
