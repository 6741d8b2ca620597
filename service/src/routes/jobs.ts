import type { Router } from "../http/router.ts";
import { badRequest, HttpError } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";
import type { Job } from "../state/model.ts";
import { jobListFilters, jobMatches, type JobListFilter } from "./jobsFilters.ts";

const MAX_PAGE = 50;

export function jobRoutes(router: Router): void {
  router.add("GET", "/api/jobs", (ctx) => {
    const user = requireUser(ctx);
    const sceneId = ctx.query.get("scene_id");
    if (!sceneId) throw badRequest("scene_id is required");
    const node = requireScene(ctx, user, sceneId);
    const filter = ctx.query.get("filter");
    if (filter !== null && !jobListFilters.includes(filter as JobListFilter)) {
      throw badRequest(`filter must be one of ${jobListFilters.join(", ")}`);
    }
    const limit = wholeNumber(ctx.query.get("limit"), MAX_PAGE, "limit", 1);
    const offset = wholeNumber(ctx.query.get("offset"), 0, "offset", 0);
    const jobs = ctx.runtime.store
      .jobs(node.id)
      .filter((job) => (filter === null ? !job.schedule && !job.archived : jobMatches(job, filter as JobListFilter)))
      .sort((a, b) => (a.updated_at < b.updated_at ? 1 : a.updated_at > b.updated_at ? -1 : 0));
    const page = jobs.slice(offset, offset + Math.min(limit, MAX_PAGE));
    sendJson(ctx.res, 200, { jobs: page.map(jobSummary), hasMore: offset + page.length < jobs.length });
  });

  router.add("GET", "/v2/jobs/:id/share", (ctx) => {
    const user = requireUser(ctx);
    const found = ctx.runtime.store.findJob(ctx.params.id!);
    if (!found) throw new HttpError(404, `job not found: ${ctx.params.id}`);
    requireScene(ctx, user, found.sceneId);
    sendJson(ctx.res, 200, { url: `${ctx.runtime.baseUrl}/share/job/${encodeURIComponent(found.job.id)}` });
  });
}

function wholeNumber(text: string | null, fallback: number, name: string, min: number): number {
  if (text === null) return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < min) throw badRequest(`${name} must be a whole number of at least ${min}`);
  return value;
}

// The job list speaks lower camel case.
export function jobSummary(job: Job) {
  return {
    id: job.id,
    title: job.title,
    status: job.status,
    runStatus: job.run_status,
    origin: job.origin,
    createdAt: job.created_at,
    updatedAt: job.updated_at,
    messageCount: job.message_count,
    assetIds: job.asset_ids,
    agentName: job.agent_name,
    agentIcon: job.agent_icon,
    agentColor: job.agent_color,
    userName: job.user_name,
    userAvatarUrl: null,
    parentJobId: job.parent_job_id ?? null,
  };
}
