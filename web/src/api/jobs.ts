import { apiRequest } from "./request";

export interface JobSummary {
  id: string;
  title: string | null;
  status: string;
  run_status: string | null;
  origin: string;
  created_at: string;
  updated_at?: string;
  message_count: number;
  asset_ids?: unknown[];
  agent_name: string | null;
  agent_icon: string | null;
  agent_color: string | null;
  user_name: string | null;
  user_avatar_url: string | null;
  parent_job_id: string | null;
}

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function nonZeroNumber(value: unknown): number | undefined {
  return typeof value === "number" && value !== 0 ? value : undefined;
}

// The service speaks lower camel case; the rest of the app reads these names.
export function toJobSummary(raw: Record<string, unknown>): JobSummary {
  const summary: JobSummary = {
    id: String(raw.id),
    title: text(raw.title) ?? null,
    status: text(raw.status) ?? "completed",
    run_status: text(raw.runStatus) ?? null,
    origin: text(raw.origin) ?? "human",
    created_at: text(raw.createdAt) ?? "",
    message_count: nonZeroNumber(raw.callCount) ?? nonZeroNumber(raw.messageCount) ?? 0,
    agent_name: text(raw.agentName) ?? null,
    agent_icon: text(raw.agentIcon) ?? null,
    agent_color: text(raw.agentColor) ?? null,
    user_name: text(raw.userName) ?? null,
    user_avatar_url: text(raw.userAvatarUrl) ?? null,
    parent_job_id: text(raw.parentJobId) ?? null,
  };
  const updated = text(raw.updatedAt);
  if (updated !== undefined) summary.updated_at = updated;
  if (Array.isArray(raw.assetIds)) summary.asset_ids = raw.assetIds;
  return summary;
}

export const JOB_PAGE_SIZE = 50;

export function jobListPath(sceneId: string, filter: string | null, offset: number, limit = JOB_PAGE_SIZE): string {
  const query = new URLSearchParams({ scene_id: sceneId });
  if (filter) query.set("filter", filter);
  query.set("limit", String(limit));
  query.set("offset", String(offset));
  return `/api/jobs?${query}`;
}

export interface JobPage {
  jobs: JobSummary[];
  hasMore: boolean;
}

export async function listJobs(sceneId: string, filter: string | null, offset: number): Promise<JobPage> {
  const answer = await apiRequest<{ jobs?: unknown; hasMore?: unknown }>(jobListPath(sceneId, filter, offset), { auth: true });
  const jobs = Array.isArray(answer.jobs) ? answer.jobs : [];
  return {
    jobs: jobs.filter((j): j is Record<string, unknown> => typeof j === "object" && j !== null).map(toJobSummary),
    hasMore: answer.hasMore === true,
  };
}

export function fetchJobShareLink(jobId: string): Promise<{ url: string }> {
  return apiRequest<{ url: string }>(`/v2/jobs/${jobId}/share`, { auth: true });
}
