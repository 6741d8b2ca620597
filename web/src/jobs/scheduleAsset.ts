import { isActiveJob, type JobLike } from "./jobRecord";

// A schedule as its asset carries it. `fields` may arrive as an object or as
// JSON text; anything unreadable counts as empty.

export interface ScheduleAssetLike {
  id: string;
  name?: unknown;
  external_id?: unknown;
  color?: unknown;
  icon?: unknown;
  fields?: unknown;
}

export interface ScheduleFields {
  enabled?: unknown;
  schedule_summary?: unknown;
  next_run_at?: unknown;
  current_status?: unknown;
  disabled_reason?: unknown;
  stats?: unknown;
  last_run_status?: unknown;
  last_error?: unknown;
  [key: string]: unknown;
}

export function scheduleFields(asset: Pick<ScheduleAssetLike, "fields">): ScheduleFields {
  let value = asset.fields;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return {};
    }
  }
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as ScheduleFields) : {};
}

const text = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export const MUTED_DOT = "var(--muted, #8b949e)";
const STATUS_DOTS: Record<string, string> = { healthy: "#10B981", failing: "#EF4444", degraded: "#F59E0B" };

export interface ScheduleView {
  name: string;
  active: boolean;
  tint: string;
  summary: string | null;
  nextRunAt: string | null;
  dot: string;
  totalRuns: number;
  failCount: number;
  // The first line of the last run's error, while it failed and runs go on.
  lastError: { line: string; full: string } | null;
}

export function scheduleView(asset: ScheduleAssetLike): ScheduleView {
  const fields = scheduleFields(asset);
  const active = fields.enabled !== false;
  const colour = text(asset.color);
  const stats = typeof fields.stats === "object" && fields.stats !== null ? (fields.stats as Record<string, unknown>) : {};
  const status = text(fields.current_status) ?? "unknown";
  const dot = !active && fields.disabled_reason === undefined ? MUTED_DOT : (STATUS_DOTS[status] ?? MUTED_DOT);
  const error = text(fields.last_error);
  return {
    name: typeof asset.name === "string" ? asset.name : "",
    active,
    tint: colour ? `#${colour.replace(/^#/, "")}` : "#8B5CF6",
    summary: text(fields.schedule_summary),
    nextRunAt: text(fields.next_run_at),
    dot,
    totalRuns: count(stats.total_runs),
    failCount: count(stats.fail_count),
    lastError:
      fields.last_run_status === "failed" && active
        ? { line: error ? error.split("\n")[0]! : "Last run failed", full: error ?? "Last run failed" }
        : null,
  };
}

export type RunMark = "running" | "failed" | "done";

export function runMark(run: Pick<JobLike, "status">): RunMark {
  if (isActiveJob(run)) return "running";
  return run.status === "failed" ? "failed" : "done";
}

// A schedule's runs are the scene's jobs that name it as their parent,
// newest first.
export function scheduleRuns<J extends JobLike>(jobs: readonly J[], asset: Pick<ScheduleAssetLike, "external_id">): J[] {
  const parent = text(asset.external_id);
  if (parent === null) return [];
  return jobs
    .filter((job) => job.parent_job_id === parent)
    .sort((a, b) => {
      const x = a.created_at ?? "";
      const y = b.created_at ?? "";
      return x < y ? 1 : x > y ? -1 : 0;
    });
}

export function runTitle(run: JobLike): string {
  return text(run.title) ?? text(run.prompt) ?? "Run";
}
