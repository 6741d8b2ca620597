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

  // Each schedule's counts are those of the runs seeded for it, so a tile
  // never claims more runs than its runs sheet lists.
  const digestRuns: SeededRun[] = [
    { id: "job_digest", status: "completed", at: now - 9 * HOUR, last_message: "1,204 signups yesterday, 38% from podcasts." },
    { id: "run_digest_2", status: "completed", at: now - 33 * HOUR, last_message: "1,150 signups, most from the newsletter swaps." },
    { id: "run_digest_3", status: "failed", at: now - 57 * HOUR, last_message: "The dashboard did not answer in time." },
    { id: "run_digest_4", status: "completed", at: now - 81 * HOUR, last_message: "987 signups; search traffic picked up after the ad change." },
    { id: "run_digest_5", status: "completed", at: now - 105 * HOUR, last_message: "1,032 signups; the podcast ads led again." },
  ];
  seedSchedule(store, "scn_launch", { id: "sub_digest", name: "Nightly signup digest", prompt: "Post yesterday's signups by channel.",
    cron: "0 7 * * *", icon: "newspaper.fill", color: "facc15", createdAt: now - 20 * 24 * HOUR, fields: runFields(digestRuns) }, ada, now);
  // The latest digest is the job the scene's strip already shows.
  const digestJob = store.findJob("job_digest")?.job;
  if (digestJob) digestJob.parent_job_id = "sub_digest";
  for (const spec of digestRuns.slice(1)) run(store, "scn_launch", { ...spec, parent: "sub_digest", title: "Nightly signup digest" });

  const triageRuns: SeededRun[] = [
    { id: "run_triage_4", status: "running", at: now - 2 * MINUTE, last_message: null },
    { id: "run_triage_3", status: "failed", at: now - 17 * MINUTE, last_message: "GitHub answered 502 Bad Gateway." },
    { id: "run_triage_2", status: "failed", at: now - 32 * MINUTE, last_message: "GitHub timed out after 30 seconds." },
    { id: "run_triage_1", status: "completed", at: now - 47 * MINUTE, last_message: "Two new blockers flagged: #412 and #407." },
  ];
  seedSchedule(store, "scn_launch", { id: "sub_triage", name: "Blocker triage", prompt: "Re-rank the launch blockers by severity and flag new ones.",
    interval_seconds: 900, icon: "ladybug", color: "a78bfa", createdAt: now - 3 * 24 * HOUR, nextRunAt: now + 100_000,
    fields: { current_status: "failing", ...runFields(triageRuns), last_error: "GitHub answered 502 Bad Gateway\nThe next run tries again." } }, ada, now);
  for (const spec of triageRuns) run(store, "scn_launch", { ...spec, parent: "sub_triage", title: "Blocker triage" });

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

interface SeededRun {
  id: string;
  status: string;
  at: number;
  last_message: string | null;
}

// The counts and the last outcome of a schedule whose runs are these, newest first.
function runFields(runs: SeededRun[]) {
  const finished = runs.find((r) => r.status === "completed" || r.status === "failed");
  return {
    stats: { total_runs: runs.length, fail_count: runs.filter((r) => r.status === "failed").length },
    last_run_status: finished?.status ?? null,
  };
}

function run(store: Store, sceneId: string, spec: SeededRun & { parent: string; title: string }): void {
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
