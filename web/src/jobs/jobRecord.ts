// How the cards read a job: the scene record's jobs and the job list's
// summaries alike, so every field is optional and checked.

export interface JobLike {
  id: string;
  title?: string | null;
  prompt?: string | null;
  last_message?: string | null;
  status?: string | null;
  run_status?: string | null;
  origin?: string | null;
  affected_asset_ids?: unknown;
  asset_ids?: unknown;
  user_name?: string | null;
  agent_name?: string | null;
  agent_icon?: string | null;
  agent_color?: string | null;
  message_count?: unknown;
  created_at?: string | null;
  updated_at?: string | null;
  parent_job_id?: string | null;
  schedule?: unknown;
}

export const finishedJobStatuses: readonly string[] = ["completed", "failed", "cancelled", "done", "succeeded"];

export function isActiveJob(job: Pick<JobLike, "status">): boolean {
  return !finishedJobStatuses.includes(job.status ?? "");
}

export type OriginCategory = "runs" | "activity" | "work";

export function originCategory(origin: string | null | undefined): OriginCategory {
  if (origin === "schedule") return "runs";
  if (origin === "mcp" || origin === "system") return "activity";
  return "work";
}

export type JobFilter = "open" | "done" | "sessions" | "archived";

export interface JobCounts {
  open?: number;
  done?: number;
  blocked?: number;
  activity?: number;
  archived?: number;
}

export const jobFilters: readonly { key: JobFilter; label: string; count: keyof JobCounts }[] = [
  { key: "open", label: "Open", count: "open" },
  { key: "done", label: "Done", count: "done" },
  { key: "sessions", label: "Sessions", count: "activity" },
  { key: "archived", label: "Archived", count: "archived" },
];

function nonBlank(value: string | null | undefined): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

export function jobTitle(job: JobLike): string {
  return nonBlank(job.title) ?? nonBlank(job.prompt) ?? job.id;
}

export type JobBody = { kind: "reply" | "prompt"; text: string } | null;

export function jobBody(job: JobLike): JobBody {
  const reply = typeof job.last_message === "string" ? job.last_message.trim() : "";
  if (reply !== "") return { kind: "reply", text: reply };
  const prompt = typeof job.prompt === "string" ? job.prompt.trim() : "";
  return prompt !== "" ? { kind: "prompt", text: prompt } : null;
}

export type StatusPill = { label: "Running" | "Review" | "Failed"; className: string } | null;

export function statusPill(job: JobLike): StatusPill {
  if (job.status === "running" || job.run_status === "running") return { label: "Running", className: "status-running" };
  if (job.run_status === "awaiting_approval" || job.run_status === "pending") return { label: "Review", className: "status-pending" };
  if (job.status === "failed" || job.status === "cancelled") return { label: "Failed", className: "status-failed" };
  return null;
}

export function jobAssetIds(job: JobLike): string[] {
  const list = Array.isArray(job.affected_asset_ids) && job.affected_asset_ids.length > 0 ? job.affected_asset_ids : job.asset_ids;
  return Array.isArray(list) ? list.filter((id): id is string => typeof id === "string") : [];
}

export function messageCount(job: JobLike): number {
  return typeof job.message_count === "number" && job.message_count > 0 ? job.message_count : 0;
}

const PERSON_COLOURS = ["#34c759", "#0a84ff", "#bf5af2", "#ff9f0a", "#ffd60a", "#ff453a", "#30c7c4", "#ff375f", "#5e5ce6"];

export function nameHash(name: string): number {
  let hash = 0;
  for (let i = 0; i < name.length; i++) hash = (Math.imul(hash, 31) + name.charCodeAt(i)) >>> 0;
  return hash;
}

export function personColour(name: string): string {
  return PERSON_COLOURS[nameHash(name) % PERSON_COLOURS.length]!;
}

export function initial(name: string | null | undefined): string {
  const first = (name ?? "").trim()[0];
  return first ? first.toUpperCase() : "?";
}

export interface AssetLike {
  id: string;
  name?: string | null;
  type?: string | null;
  icon?: string | null;
  color?: string | null;
}

// The job's assets that the scene knows, one per distinct glyph.
export function distinctJobAssets<A extends AssetLike>(job: JobLike, assetsById: ReadonlyMap<string, A>): A[] {
  const seen = new Set<string>();
  const out: A[] = [];
  for (const id of jobAssetIds(job)) {
    const asset = assetsById.get(id);
    if (!asset) continue;
    const glyph = typeof asset.icon === "string" && asset.icon !== "" ? asset.icon : "doc";
    if (seen.has(glyph)) continue;
    seen.add(glyph);
    out.push(asset);
  }
  return out;
}
