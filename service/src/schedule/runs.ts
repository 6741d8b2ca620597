import type { Asset, Job } from "../state/model.ts";
import type { Actor, Store } from "../state/store.ts";
import { newId } from "../state/ids.ts";
import { describeTimer, nextRuns, parseCron } from "./cron.ts";

// A schedule lives in its scene as the asset "ast_schedule_" + subscription
// id, of type "quenro/schedule", whose `fields` hold its whole state; each of
// its runs is a job of the scene whose `parent_job_id` is the subscription id.
// Runs start here, whether by "Run now" or by the clock.

export const SCHEDULE_TYPE = "quenro/schedule";
export const SCHEDULER: Actor = { type: "system", name: "Scheduler", id: "sys_scheduler" };

export const scheduleAssetId = (subscriptionId: string) => `ast_schedule_${subscriptionId}`;

export interface Timing {
  cron?: string | null;
  interval_seconds?: number | null;
}

export function nextRunAfter(timing: Timing, now: number): string | null {
  if (typeof timing.interval_seconds === "number" && timing.interval_seconds > 0) {
    return new Date(now + timing.interval_seconds * 1000).toISOString();
  }
  try {
    return nextRuns(parseCron(timing.cron ?? ""), new Date(now), 1)[0]?.toISOString() ?? null;
  } catch {
    return null;
  }
}

function fieldsOf(asset: Asset): Record<string, unknown> {
  return asset.fields ?? {};
}

const count = (value: unknown) => (typeof value === "number" ? value : 0);

// One run of the schedule at `now`. A run by the clock also moves the timer
// on; "Run now" leaves it where it was.
export function startRun(store: Store, sceneId: string, asset: Asset, actor: Actor, now: number, { byClock = false } = {}): Job {
  const at = new Date(now).toISOString();
  const fields = fieldsOf(asset);
  const run: Job = {
    id: newId("job"),
    title: asset.name,
    prompt: typeof fields.prompt === "string" ? fields.prompt : asset.name,
    last_message: "Run finished.",
    status: "completed",
    run_status: null,
    origin: "schedule",
    asset_ids: [],
    affected_asset_ids: [],
    user_name: null,
    agent_name: "Scheduler",
    agent_icon: "clock.arrow.circlepath",
    agent_color: "8b5cf6",
    message_count: 1,
    created_at: at,
    updated_at: at,
    parent_job_id: asset.external_id,
  };
  const stats = typeof fields.stats === "object" && fields.stats !== null ? (fields.stats as Record<string, unknown>) : {};
  const next: Record<string, unknown> = {
    ...fields,
    stats: { ...stats, total_runs: count(stats.total_runs) + 1, fail_count: count(stats.fail_count) },
    current_status: "healthy",
    last_run_status: "completed",
    last_run_at: at,
  };
  delete next.last_error;
  if (byClock) next.next_run_at = nextRunAfter(next as Timing, now);
  Object.assign(asset, { fields: next, updated_at: at });
  store.addJob(sceneId, run, actor, `Ran schedule ${asset.name}`, [asset.id]);
  return run;
}

// Every active schedule whose next run has come runs once (runs missed while
// the clock jumped are not made up) and its timer moves past `now`.
export function runDueSchedules(store: Store, now: number): Job[] {
  const runs: Job[] = [];
  for (const node of store.allNodes()) {
    for (const asset of store.assets(node.id)) {
      if (asset.type !== SCHEDULE_TYPE || !asset.external_id) continue;
      const fields = fieldsOf(asset);
      const next = typeof fields.next_run_at === "string" ? Date.parse(fields.next_run_at) : NaN;
      if (fields.enabled === false || Number.isNaN(next) || next > now) continue;
      runs.push(startRun(store, node.id, asset, SCHEDULER, now, { byClock: true }));
    }
  }
  return runs;
}

export interface SeededSchedule extends Timing {
  id: string;
  name: string;
  prompt: string;
  enabled?: boolean;
  icon?: string;
  color?: string;
  createdAt: number;
  nextRunAt?: number;
  fields?: Record<string, unknown>;
}

// A schedule as seeds write it, with the runs behind it already counted.
export function seedSchedule(store: Store, sceneId: string, spec: SeededSchedule, actor: Actor, now: number): Asset {
  const created = new Date(spec.createdAt).toISOString();
  const enabled = spec.enabled !== false;
  const timing: Timing = typeof spec.interval_seconds === "number" ? { interval_seconds: spec.interval_seconds, cron: null } : { cron: spec.cron ?? null, interval_seconds: null };
  const asset: Asset = {
    id: scheduleAssetId(spec.id),
    type: SCHEDULE_TYPE,
    name: spec.name,
    description: "",
    icon: spec.icon ?? null,
    color: spec.color ?? null,
    health: "healthy",
    external_id: spec.id,
    external_url: null,
    external_id_url: null,
    view_config: {},
    widget_data: null,
    fields: {
      prompt: spec.prompt,
      ...timing,
      enabled,
      anchors: [],
      run_as: null,
      schedule_summary: describeTimer(timing.cron ?? "", timing.interval_seconds ?? null),
      next_run_at: enabled ? (spec.nextRunAt !== undefined ? new Date(spec.nextRunAt).toISOString() : nextRunAfter(timing, now)) : null,
      current_status: "healthy",
      stats: { total_runs: 0, fail_count: 0 },
      ...spec.fields,
    },
    metadata: null,
    account_id: null,
    layer_slug: null,
    created_at: created,
    updated_at: created,
    refreshed_at: null,
  };
  store.putAsset(sceneId, asset);
  store.commit(sceneId, { assets: [asset.id] }, `Scheduled ${spec.name}`, actor, created);
  return asset;
}
