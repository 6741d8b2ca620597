import type { Store, Actor } from "./store.ts";
import type { Job } from "./model.ts";
import { seedSchedule } from "../schedule/runs.ts";

const HOUR = 3_600_000;
const MINUTE = 60_000;

// The launch scene's schedules and sessions, an archived job, and a research
// scene with more finished jobs than one page of the job list holds.
export function seedJobs(store: Store): void {
  const now = Date.now();
  const ada: Actor = { type: "user", name: "Ada Lovelace", id: "usr_ada" };

  seedSchedule(store, "scn_launch", { id: "sub_digest", name: "Nightly signup digest", prompt: "Post yesterday's signups by channel.",
    cron: "0 7 * * *", icon: "newspaper.fill", color: "facc15", createdAt: now - 20 * 24 * HOUR,
    fields: { stats: { total_runs: 14, fail_count: 1 }, last_run_status: "completed" } }, ada, now);
  const digestJob = store.findJob("job_digest")?.job;
  if (digestJob) digestJob.parent_job_id = "sub_digest";
  for (const [id, hours, status] of [["run_digest_2", 33, "completed"], ["run_digest_3", 57, "failed"]] as const) {
    run(store, "scn_launch", { id, parent: "sub_digest", title: "Nightly signup digest", status, at: now - hours * HOUR,
      last_message: status === "failed" ? "The dashboard did not answer in time." : "1,150 signups, most from the newsletter swaps." });
  }

  seedSchedule(store, "scn_launch", { id: "sub_triage", name: "Blocker triage", prompt: "Re-rank the launch blockers by severity and flag new ones.",
    interval_seconds: 900, icon: "ladybug", color: "a78bfa", createdAt: now - 3 * 24 * HOUR, nextRunAt: now + 100_000,
    fields: { current_status: "failing", stats: { total_runs: 6, fail_count: 2 }, last_run_status: "failed",
      last_error: "GitHub answered 502 Bad Gateway\nThe next run tries again." } }, ada, now);
  run(store, "scn_launch", { id: "run_triage_1", parent: "sub_triage", title: "Blocker triage", status: "failed", at: now - 14 * MINUTE,
    last_message: "GitHub answered 502 Bad Gateway." });
  run(store, "scn_launch", { id: "run_triage_2", parent: "sub_triage", title: "Blocker triage", status: "running", at: now - 2 * MINUTE,
    last_message: null });

  seedSchedule(store, "scn_launch", { id: "sub_watch", name: "Competitor watch", prompt: "Summarise what competitors shipped this week.",
    cron: "0 9 * * 1", enabled: false, icon: "eye", color: "38bdf8", createdAt: now - 12 * 24 * HOUR }, ada, now);

  job(store, "scn_launch", { id: "job_index", title: "Nightly search index rebuild", prompt: "", status: "completed", origin: "system",
    message_count: 1, hours: 11, last_message: null });
  job(store, "scn_launch", { id: "job_teaser", title: "Teaser copy for the waitlist", prompt: "Write three teaser lines for the waitlist e-mail.",
    status: "completed", origin: "human", message_count: 5, hours: 24 * 12, last_message: "Here are three options.", archived: true });

  for (let n = 1; n <= 56; n++) {
    job(store, "scn_research", { id: `job_tag_${String(n).padStart(2, "0")}`, title: `Tag interview #${n}`,
      prompt: `Tag interview #${n} with its main themes.`, status: "completed", origin: "human", message_count: 3,
      hours: 60 + n, last_message: `Interview #${n}: ${["sync", "sharing", "iPad layout", "pricing"][n % 4]} came up most.` });
  }
}

function run(store: Store, sceneId: string, spec: { id: string; parent: string; title: string; status: string; at: number; last_message: string | null }): void {
  const at = new Date(spec.at).toISOString();
  store.putJob(sceneId, {
    id: spec.id, title: spec.title, prompt: "", last_message: spec.last_message, status: spec.status, run_status: null,
    origin: "schedule", asset_ids: [], affected_asset_ids: [], user_name: null, agent_name: "Reporter", agent_icon: "newspaper.fill",
    agent_color: "facc15", message_count: 1, created_at: at, updated_at: at, parent_job_id: spec.parent,
  });
}

function job(store: Store, sceneId: string, spec: Pick<Job, "id" | "title" | "prompt" | "status" | "origin" | "message_count" | "last_message"> & { hours: number; archived?: boolean }): void {
  const at = new Date(Date.now() - spec.hours * HOUR).toISOString();
  store.putJob(sceneId, {
    id: spec.id, title: spec.title, prompt: spec.prompt, last_message: spec.last_message, status: spec.status, run_status: null,
    origin: spec.origin, asset_ids: [], affected_asset_ids: [], user_name: spec.origin === "human" ? "Ada Lovelace" : null,
    agent_name: spec.origin === "system" ? null : "Analyst", agent_icon: spec.origin === "system" ? null : "chart.bar",
    agent_color: spec.origin === "system" ? null : "60a5fa", message_count: spec.message_count, created_at: at, updated_at: at,
    ...(spec.archived ? { archived: true } : {}),
  });
}
