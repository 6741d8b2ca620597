import type { Router, RequestContext } from "../http/router.ts";
import { HttpError, badRequest } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson, type JsonObject } from "../http/io.ts";
import { isObject, refuseUnknownKeys, requiredText } from "../http/fields.ts";
import { actorOf } from "../state/store.ts";
import { newId } from "../state/ids.ts";
import type { Asset, SceneNode, User } from "../state/model.ts";
import { describeTimer, nextRuns, parseCron } from "../schedule/cron.ts";
import { SCHEDULE_TYPE, nextRunAfter, scheduleAssetId, startRun, type Timing } from "../schedule/runs.ts";
import { scheduleClock } from "../schedule/clock.ts";

const PREVIEW_RUNS = 5;
const TIMER_PREFIX = "timer:";

// The service's subscriptions, as the schedule assets and runs of their scenes.
export function scheduleRoutes(router: Router): void {
  router.add("POST", "/api/schedule/preview", async (ctx) => {
    requireUser(ctx);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["cron", "interval_seconds"]);
    const now = new Date();
    if ("interval_seconds" in body) {
      const seconds = body.interval_seconds;
      if (typeof seconds !== "number" || !Number.isFinite(seconds) || seconds <= 0) throw badRequest("interval_seconds must be a positive number");
      const runs = Array.from({ length: PREVIEW_RUNS }, (_, i) => new Date(now.getTime() + (i + 1) * seconds * 1000).toISOString());
      sendJson(ctx.res, 200, { runs, summary: describeTimer("", seconds) });
      return;
    }
    const cron = requiredText(body, "cron");
    sendJson(ctx.res, 200, {
      runs: nextRuns(readCron(cron), now, PREVIEW_RUNS).map((d) => d.toISOString()),
      summary: describeTimer(cron, null),
    });
  });

  router.add("POST", "/api/subscriptions", async (ctx) => {
    const user = requireUser(ctx);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["graders", "scene_id", "stream", "run", "enabled"]);
    if (!Array.isArray(body.graders) || !body.graders.every((g) => typeof g === "string")) throw badRequest("graders must be a list of texts");
    const node = requireScene(ctx, user, requiredText(body, "scene_id"));
    const timer = readTimer(body);
    const id = newId("sub");
    const now = new Date().toISOString();
    const asset: Asset = {
      id: scheduleAssetId(id),
      type: SCHEDULE_TYPE,
      name: nameFor(timer.prompt),
      description: "",
      icon: null,
      color: null,
      health: "healthy",
      external_id: id,
      external_url: null,
      external_id_url: null,
      view_config: {},
      widget_data: null,
      fields: { ...timerFields(ctx, timer, body.enabled !== false), current_status: "healthy", stats: { total_runs: 0, fail_count: 0 } },
      metadata: null,
      account_id: null,
      layer_slug: null,
      created_at: now,
      updated_at: now,
      refreshed_at: null,
    };
    ctx.runtime.store.addAsset(node.id, asset, actorOf(user));
    sendJson(ctx.res, 201, { id, scene_id: node.id, asset_id: asset.id });
  });

  router.add("PATCH", "/api/subscriptions/:id", async (ctx) => {
    const { user, node, asset } = requireSubscription(ctx);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["stream", "run", "enabled"]);
    if ("enabled" in body && typeof body.enabled !== "boolean") throw badRequest("enabled must be true or false");
    const fields = { ...(asset.fields ?? {}) };
    let message = `Changed schedule ${asset.name}`;
    if ("stream" in body || "run" in body) {
      const timer = readTimer({ stream: body.stream ?? `${TIMER_PREFIX}${fields.cron ?? ""}`, run: body.run ?? { prompt: fields.prompt } });
      // The name was given when the schedule was made; an edit of the prompt keeps it.
      Object.assign(fields, timerFields(ctx, timer, typeof body.enabled === "boolean" ? body.enabled : fields.enabled !== false));
    } else if (typeof body.enabled === "boolean") {
      fields.enabled = body.enabled;
      // A paused schedule has no next run; a resumed one counts from now.
      fields.next_run_at = body.enabled ? nextRunAfter(fields as Timing, scheduleClock(ctx.runtime.store).now()) : null;
      message = `${body.enabled ? "Resumed" : "Paused"} schedule ${asset.name}`;
    }
    ctx.runtime.store.updateAssets(node.id, [{ id: asset.id, patch: { fields } }], actorOf(user), message);
    sendJson(ctx.res, 200, { ok: true });
  });

  router.add("POST", "/api/subscriptions/:id/trigger", async (ctx) => {
    const { user, node, asset } = requireSubscription(ctx);
    await readJsonObject(ctx.req);
    startRun(ctx.runtime.store, node.id, asset, actorOf(user), scheduleClock(ctx.runtime.store).now());
    sendJson(ctx.res, 200, { ok: true });
  });

  router.add("DELETE", "/api/subscriptions/:id", (ctx) => {
    const { user, node, asset } = requireSubscription(ctx);
    ctx.runtime.store.removeAsset(node.id, asset.id, actorOf(user));
    sendJson(ctx.res, 200, { ok: true });
  });
}

interface Timer {
  cron: string;
  intervalSeconds: number | null;
  prompt: string;
  schedule: JsonObject;
}

function readCron(text: string) {
  try {
    return parseCron(text);
  } catch (error) {
    throw badRequest((error as Error).message);
  }
}

function readTimer(body: JsonObject): Timer {
  const stream = body.stream;
  if (typeof stream !== "string" || !stream.startsWith(TIMER_PREFIX)) throw badRequest('stream must begin "timer:"');
  const cron = stream.slice(TIMER_PREFIX.length);
  readCron(cron);
  if (!isObject(body.run)) throw badRequest("run must be an object");
  const prompt = requiredText(body.run, "prompt");
  const schedule = body.run.schedule === undefined ? {} : body.run.schedule;
  if (!isObject(schedule)) throw badRequest("run.schedule must be an object when given");
  const interval = schedule.interval_seconds;
  if (interval !== undefined && (typeof interval !== "number" || interval <= 0)) throw badRequest("interval_seconds must be a positive number");
  return { cron, intervalSeconds: typeof interval === "number" ? interval : null, prompt, schedule };
}

function timerFields(ctx: RequestContext, timer: Timer, enabled: boolean): JsonObject {
  const next = nextRunAfter({ cron: timer.cron, interval_seconds: timer.intervalSeconds }, scheduleClock(ctx.runtime.store).now());
  return {
    prompt: timer.prompt,
    cron: typeof timer.schedule.cron === "string" ? timer.schedule.cron : timer.intervalSeconds === null ? timer.cron : null,
    interval_seconds: timer.intervalSeconds,
    enabled,
    anchors: Array.isArray(timer.schedule.anchors) ? timer.schedule.anchors : [],
    run_as: typeof timer.schedule.run_as === "string" ? timer.schedule.run_as : null,
    schedule_summary: describeTimer(timer.cron, timer.intervalSeconds),
    next_run_at: enabled ? next : null,
  };
}

function nameFor(prompt: string): string {
  const line = prompt.trim().split("\n")[0]!;
  return line.length > 60 ? `${line.slice(0, 59)}…` : line;
}

// A subscription the caller may not see answers like one that does not exist.
function requireSubscription(ctx: RequestContext): { user: User; node: SceneNode; asset: Asset } {
  const user = requireUser(ctx);
  const store = ctx.runtime.store;
  const asset = store.findAsset(scheduleAssetId(ctx.params.id!));
  const node = store.allNodes().find((n) => store.asset(n.id, asset?.id ?? "") !== undefined);
  if (!asset || !node || !store.canAccess(user, node)) throw new HttpError(404, `subscription not found: ${ctx.params.id}`);
  return { user, node, asset };
}
