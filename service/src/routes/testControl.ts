import type { Router } from "../http/router.ts";
import { badRequest } from "../http/errors.ts";
import { readJsonObject, sendJson } from "../http/io.ts";
import { optionalText, refuseUnknownKeys, requiredText } from "../http/fields.ts";
import { loadUpdateKey } from "../update/minisign.ts";
import { packageDigest, type UpdateOffer } from "../update/offer.ts";
import { parseVersion } from "../update/version.ts";

// Room for a test package of a few megabytes, sent as Base64 inside JSON.
const UPDATE_BODY_LIMIT = 48 * 1024 * 1024;

// Only mounted when the service runs with --test.
export function testControlRoutes(router: Router): void {
  router.add("POST", "/__test/reset", (ctx) => {
    ctx.runtime.reset();
    sendJson(ctx.res, 200, { ok: true });
  });

  router.add("GET", "/__test/heartbeats", (ctx) => {
    sendJson(ctx.res, 200, { heartbeats: ctx.runtime.heartbeats });
  });

  router.add("GET", "/__test/streams", (ctx) => {
    sendJson(ctx.res, 200, { open: ctx.runtime.sync.size });
  });

  // The next `times` requests to `path` (any method unless one is given)
  // answer `status` with `body` as text, before any other handling.
  router.add("POST", "/__test/fail", async (ctx) => {
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["method", "path", "status", "body", "times"]);
    const path = requiredText(body, "path");
    const status = body.status;
    const times = body.times ?? 1;
    if (!path.startsWith("/") || path.startsWith("/__test/")) throw badRequest("path must be a service path");
    if (typeof status !== "number" || !Number.isInteger(status) || status < 400 || status > 599) {
      throw badRequest("status must be a whole number from 400 to 599");
    }
    if (typeof times !== "number" || !Number.isInteger(times) || times < 1) throw badRequest("times must be a positive whole number");
    ctx.runtime.failures.push({
      method: optionalText(body, "method")?.toUpperCase() ?? null,
      path,
      status,
      body: optionalText(body, "body") ?? `scripted failure ${status}`,
      remaining: times,
    });
    sendJson(ctx.res, 200, { ok: true });
  });

  router.add("POST", "/__test/sign-in-failure", async (ctx) => {
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["error"]);
    ctx.runtime.signInFailure = requiredText(body, "error");
    sendJson(ctx.res, 200, { ok: true });
  });

  router.add("PUT", "/__test/update", async (ctx) => {
    const body = await readJsonObject(ctx.req, UPDATE_BODY_LIMIT);
    refuseUnknownKeys(body, ["version", "notes", "pub_date", "package", "bad_signature", "key"]);
    const version = requiredText(body, "version");
    if (!parseVersion(version)) throw badRequest(`invalid version: ${version}`);
    const pubDate = optionalText(body, "pub_date") ?? new Date().toISOString();
    if (Number.isNaN(Date.parse(pubDate))) throw badRequest("pub_date must be a date-time text");
    const packageText = optionalText(body, "package");
    const packageBytes = packageText !== undefined ? Buffer.from(packageText, "base64") : ctx.runtime.updateOffer?.packageBytes;
    if (!packageBytes) throw badRequest("package (Base64) is required when the service has none");
    if ("key" in body) {
      try {
        ctx.runtime.updateKey = loadUpdateKey(body.key);
      } catch (error) {
        throw badRequest((error as Error).message);
      }
    }
    if (!ctx.runtime.updateKey) throw badRequest("no update key: start with --update-key or send key");
    if (body.bad_signature !== undefined && typeof body.bad_signature !== "boolean") {
      throw badRequest("bad_signature must be true or false");
    }
    const offer: UpdateOffer = {
      version,
      notes: optionalText(body, "notes") ?? null,
      pubDate,
      packageBytes,
      badSignature: body.bad_signature === true,
    };
    ctx.runtime.updateOffer = offer;
    sendJson(ctx.res, 200, { ok: true, version, sha256: packageDigest(offer), size: packageBytes.length });
  });

  router.add("DELETE", "/__test/update", (ctx) => {
    ctx.runtime.updateOffer = null;
    sendJson(ctx.res, 200, { ok: true });
  });
}
