import type { Asset, Job } from "../state/model.ts";
import type { Actor, Store } from "../state/store.ts";
import { newId } from "../state/ids.ts";
import { nextRunAfter, timingSummary, type Timing } from "./timing.ts";

// A schedule lives in its scene as two records: the asset "ast_schedule_" +
// subscription id of type "quenro/schedule", whose `fields` hold its whole
// state, and the job with that id that defines it. Each run is a job of the
// scene whose `parent_job_id` is the subscription id. Everything that
// changes a schedule goes through this module.

export const SCHEDULE_TYPE = "quenro/schedule";
export const SCHEDULER: Actor = { type: "system", name: "Scheduler", id: "sys_scheduler" };

export interface ScheduleSpec extends Timing {
  name: string;
  prompt: string;
  enabled?: boolean;
  anchors?: unknown[];
  run_as?: string;
  icon?: string | null;
  color?: string | null;
}

export interface ScheduleFields extends Timing {
  prompt: string;
  enabled: boolean;
  anchors?: unknown[];
  run_as?: string;
  schedule_summary: string;
  next_run_at: string | null;
  current_status: string;
  stats: { total_runs: number; fail_count: number };
  last_run_status?: string;
  last_error?: string;
  disabled_reason?: string;
}

export function scheduleAssetId(subscriptionId: string): string {
  return `ast_schedule_${subscriptionId}`;
}

export interface ScheduleRecord {
  sceneId: string;
  asset: Asset;
  fields: ScheduleFields;
}

export function findSchedule(store: Store, subscriptionId: string): ScheduleRecord | undefined {
  const assetId = scheduleAssetId(subscriptionId);
  for (const node of store.allNodes()) {
    const asset = store.asset(node.id, assetId);
    if (asset && asset.type === SCHEDULE_TYPE) return { sceneId: node.id, asset, fields: asset.fields as unknown as ScheduleFields };
  }
  return undefined;
}

export function schedulesOf(store: Store, sceneId: string): ScheduleRecord[] {
  return store
    .assets(sceneId)
    .filter((a) => a.type === SCHEDULE_TYPE)
    .map((asset) => ({ sceneId, asset, fields: asset.fields as unknown as ScheduleFields }));
}

function timingOf(spec: Timing): Timing {
  return typeof spec.interval_seconds === "number" ? { interval_seconds: spec.interval_seconds } : { cron: spec.cron ?? null };
}

// Seeding passes `history` to start a schedule with runs behind it.
export function addSchedule(
  store: Store,
  sceneId: string,
  spec: ScheduleSpec,
  actor: Actor,
  now: number,
  options: { id?: string; nextRunAt?: number; createdAt?: number; seed?: Partial<ScheduleFields> } = {},
): ScheduleRecord {
  const id = options.id ?? newId("sub");
  const created = new Date(options.createdAt ?? now).toISOString();
  const enabled = spec.enabled !== false;
  const timing = timingOf(spec);
  const fields: ScheduleFields = {
    prompt: spec.prompt,
    ...timing,
    enabled,
    ...(spec.anchors ? { anchors: spec.anchors } : {}),
    ...(spec.run_as ? { run_as: spec.run_as } : {}),
    schedule_summary: timingSummary(timing),
    next_run_at: enabled ? new Date(options.nextRunAt ?? nextRunAfter(timing, now)).toISOString() : null,
    current_status: "healthy",
    stats: { total_runs: 0, fail_count: 0 },
    ...options.seed,
  };
  const asset: Asset = {
    id: scheduleAssetId(id),
    type: SCHEDULE_TYPE,
    name: spec.name,
    description: "",
    icon: spec.icon ?? null,
    color: spec.color ?? null,
    health: null,
    external_id: id,
    external_url: null,
    external_id_url: null,
    view_config: {},
    widget_data: null,
    fields: fields as unknown as Record<string, unknown>,
    metadata: null,
    account_id: null,
    layer_slug: null,
    created_at: created,
    updated_at: created,
    refreshed_at: null,
  };
  store.putAsset(sceneId, asset);
  store.putJob(sceneId, {
    id,
    title: spec.name,
    prompt: spec.prompt,
    last_message: null,
    status: "running",
    run_status: null,
    origin: "schedule",
    asset_ids: [],
    affected_asset_ids: [],
    user_name: actor.type === "user" ? actor.name : null,
    agent_name: null,
    agent_icon: null,
    agent_color: null,
    message_count: 0,
    created_at: created,
    updated_at: created,
    schedule: { ...timing, enabled },
  });
  store.commit(sceneId, { assets: [asset.id], jobs: true }, `Scheduled ${spec.name}`, actor, created);
  return { sceneId, asset, fields };
}

export function updateSchedule(store: Store, subscriptionId: string, change: Partial<ScheduleSpec>, actor: Actor, now: number): ScheduleRecord | undefined {
  const record = findSchedule(store, subscriptionId);
  if (!record) return undefined;
  const fields: ScheduleFields = { ...record.fields };
  const assetPatch: Partial<Asset> = {};
  if (change.prompt !== undefined) fields.prompt = change.prompt;
  if (change.cron !== undefined || change.interval_seconds !== undefined) {
    delete fields.cron;
    delete fields.interval_seconds;
    Object.assign(fields, timingOf(change));
    fields.schedule_summary = timingSummary(fields);
  }
  if (change.anchors !== undefined) fields.anchors = change.anchors;
  if (change.run_as !== undefined) fields.run_as = change.run_as;
  if (change.enabled !== undefined) fields.enabled = change.enabled;
  fields.next_run_at = fields.enabled ? new Date(nextRunAfter(fields, now)).toISOString() : null;
  if (change.name !== undefined) assetPatch.name = change.name;
  assetPatch.fields = fields as unknown as Record<string, unknown>;
  const [asset] = store.updateAssets(record.sceneId, [{ id: record.asset.id, patch: assetPatch }], actor, `Changed ${record.asset.name}`);
  const job = store.findJob(subscriptionId)?.job;
  if (job) {
    job.title = asset!.name;
    job.prompt = fields.prompt;
    job.schedule = { ...timingOf(fields), enabled: fields.enabled };
  }
  return { sceneId: record.sceneId, asset: asset!, fields };
}

export function removeSchedule(store: Store, subscriptionId: string, actor: Actor): boolean {
  const record = findSchedule(store, subscriptionId);
  if (!record) return false;
  store.removeAsset(record.sceneId, record.asset.id, actor);
  return true;
}

function runJob(record: ScheduleRecord, at: string): Job {
  return {
    id: newId("job"),
    title: record.asset.name,
    prompt: record.fields.prompt,
    last_message: "Run finished.",
    status: "completed",
    run_status: null,
    origin: "schedule",
    asset_ids: [],
    affected_asset_ids: [],
    user_name: null,
    agent_name: null,
    agent_icon: null,
    agent_color: null,
    message_count: 1,
    created_at: at,
    updated_at: at,
    parent_job_id: record.asset.external_id,
  };
}

// One run now, whatever the timer says ("Run now").
export function triggerSchedule(store: Store, subscriptionId: string, actor: Actor, now: number): Job | undefined {
  const record = findSchedule(store, subscriptionId);
  if (!record) return undefined;
  return startRun(store, record, actor, now, false);
}

function startRun(store: Store, record: ScheduleRecord, actor: Actor, now: number, advanceTimer: boolean): Job {
  const at = new Date(now).toISOString();
  const job = runJob(record, at);
  const fields: ScheduleFields = {
    ...record.fields,
    stats: { ...record.fields.stats, total_runs: record.fields.stats.total_runs + 1 },
    last_run_status: "completed",
    current_status: "healthy",
  };
  delete fields.last_error;
  if (advanceTimer) fields.next_run_at = new Date(nextRunAfter(fields, now)).toISOString();
  store.addJob(record.sceneId, job, actor, `Ran ${record.asset.name}`);
  store.updateAssets(record.sceneId, [{ id: record.asset.id, patch: { fields: fields as unknown as Record<string, unknown> } }], actor, `Updated ${record.asset.name}`);
  return job;
}

// Every active schedule whose next run has come runs once (runs missed while
// the clock jumped are not made up) and its timer moves past `now`.
export function runDueSchedules(store: Store, now: number): Job[] {
  const runs: Job[] = [];
  for (const node of store.allNodes()) {
    for (const record of schedulesOf(store, node.id)) {
      const next = record.fields.next_run_at;
      if (!record.fields.enabled || next === null || Date.parse(next) > now) continue;
      runs.push(startRun(store, record, SCHEDULER, now, true));
    }
  }
  return runs;
}
