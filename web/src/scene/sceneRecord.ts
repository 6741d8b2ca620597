import type { SceneRecord } from "../api/sync";
import { viewConfigOf, type SceneAsset } from "../grid/asset";

// Types that are machinery of the service, never tiles; schedules have their
// own section.
export const HIDDEN_ASSET_TYPES = new Set(["quenro/runner", "quenro/builder", "quenro/onboarding", "quenro/schedule"]);
export const SCHEDULE_TYPE = "quenro/schedule";
export const SCHEDULE_ASSET_PREFIX = "ast_schedule_";

const FINISHED_STATUSES = new Set(["completed", "failed", "cancelled", "done", "succeeded"]);

export interface SceneJob {
  id: string;
  title?: string | null;
  prompt?: string | null;
  status?: string | null;
  schedule?: unknown;
  parent_job_id?: string | null;
  [key: string]: unknown;
}

export interface JobStats {
  open: number;
  done: number;
  blocked: number;
  activity: number;
}

export function assetsOf(scene: SceneRecord | null): SceneAsset[] {
  return Array.isArray(scene?.assets) ? (scene.assets as SceneAsset[]) : [];
}

export function jobsOf(scene: SceneRecord | null): SceneJob[] {
  const jobs = scene?.jobs;
  return Array.isArray(jobs) ? jobs.filter((j): j is SceneJob => !!j && typeof j === "object" && "id" in j) : [];
}

function finiteSortOrder(asset: SceneAsset): number | undefined {
  const value = viewConfigOf(asset).sort_order;
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

// Assets with an order come first, by that order; the rest keep the
// record's order (the sort is stable).
export function byStoredOrder<T extends SceneAsset>(assets: readonly T[], orderOf: (a: T) => number | undefined = finiteSortOrder): T[] {
  return [...assets].sort((a, b) => {
    const x = orderOf(a);
    const y = orderOf(b);
    if (x !== undefined && y !== undefined) return x - y;
    if (x !== undefined) return -1;
    if (y !== undefined) return 1;
    return 0;
  });
}

export function visibleAssets(scene: SceneRecord | null): SceneAsset[] {
  return byStoredOrder(assetsOf(scene).filter((a) => !HIDDEN_ASSET_TYPES.has(String(a.type ?? ""))));
}

export function scheduleAssets(scene: SceneRecord | null): SceneAsset[] {
  return assetsOf(scene).filter((a) => a.type === SCHEDULE_TYPE);
}

// Jobs that define a schedule appear as schedules, not as jobs.
export function shownJobs(scene: SceneRecord | null): SceneJob[] {
  return jobsOf(scene).filter((j) => j.schedule === undefined || j.schedule === null);
}

export function isRunning(job: SceneJob): boolean {
  return !FINISHED_STATUSES.has(String(job.status ?? ""));
}

function count(counts: Record<string, unknown> | null, key: string): number | undefined {
  const value = counts?.[key];
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

export function jobStats(scene: SceneRecord | null): JobStats {
  const jobs = shownJobs(scene);
  const running = jobs.filter(isRunning).length;
  const raw = scene?.jobCounts;
  const counts = raw && typeof raw === "object" ? (raw as Record<string, unknown>) : null;
  return {
    open: count(counts, "open") ?? running,
    done: count(counts, "done") ?? jobs.length - running,
    blocked: count(counts, "blocked") ?? 0,
    activity: count(counts, "activity") ?? 0,
  };
}

// A schedule's settings travel as an object or as JSON text of one.
export function scheduleFields(asset: SceneAsset): Record<string, unknown> {
  let fields = asset.fields;
  if (typeof fields === "string") {
    try {
      fields = JSON.parse(fields);
    } catch {
      return {};
    }
  }
  return fields && typeof fields === "object" && !Array.isArray(fields) ? (fields as Record<string, unknown>) : {};
}
