import type { Actor, Store } from "./store.ts";
import { asset, node } from "./seed.ts";

const DAY_MS = 86_400_000;
const ago = (days: number) => new Date(Date.now() - days * DAY_MS).toISOString();

// What the scene pane shows beyond plain tiles: schedules with their runs,
// machinery the grid never shows, tiles only a member sees, the smallest
// tile sizes, and a scene that holds nothing to show yet.
export function seedScenes(store: Store, actor: Actor): void {
  schedule(store, actor, "scn_launch", {
    subscription: "sub_digest",
    name: "Nightly signup digest",
    prompt: "Post yesterday's signups by channel.",
    cron: "0 7 * * *",
    summary: "Every day at 7:00 AM",
    enabled: true,
    days: 12,
  });
  schedule(store, actor, "scn_launch", {
    subscription: "sub_blockers",
    name: "Weekly blockers review",
    prompt: "Every Monday, list the open launch blockers with their owners.",
    cron: "0 9 * * 1",
    summary: "Every Monday at 9:00 AM",
    enabled: false,
    days: 8,
  });
  // The digest job the seed already holds is one of the nightly runs.
  const digest = store.jobs("scn_launch").find((j) => j.id === "job_digest");
  if (digest) Object.assign(digest, { parent_job_id: "sub_digest" });

  asset(store, "scn_launch", actor, 15, {
    id: "ast_launch_runner", type: "quenro/runner", name: "Launch runner",
    widget_data: { type: "status", label: "Idle" },
  });

  asset(store, "scn_research", actor, 6, {
    id: "ast_research_survey", type: "typeform/form", name: "Beta survey", icon: "list.bullet.rectangle", color: "bf5af2",
    description: "Beta survey: 318 responses, closes Friday",
    view_config: { sort_order: 2, widget_size: 4, widget_rows: 1 },
  });
  asset(store, "scn_research", actor, 5, {
    id: "ast_research_recordings", type: "zoom/recordings", name: "Interview recordings", icon: "video", color: "0a84ff",
    view_config: { sort_order: 3 },
  });
  asset(store, "scn_research", actor, 4, {
    id: "ast_research_consent", type: "docusign/envelopes", name: "Consent forms", color: "ffd60a",
    view_config: { sort_order: 4 },
  });
  asset(store, "scn_research", actor, 3, {
    id: "ast_research_panel", type: "airtable/base", name: "Participant panel", icon: "person.2.fill", color: "30c7c4",
    layer_slug: "private",
    description: "Names and contact details of the interview panel",
    view_config: { sort_order: 5, widget_size: 2, widget_rows: 2 },
  });

  node(store, { id: "scn_retro", name: "Launch retro", parent: "wld_northwind", icon: "arrow.clockwise", tint: "34c759", days: 1,
    description: "What to keep and what to change next time" }, actor);
  asset(store, "scn_retro", actor, 1, { id: "ast_retro_onboarding", type: "quenro/onboarding", name: "Getting started" });
}

function schedule(
  store: Store,
  actor: Actor,
  sceneId: string,
  spec: { subscription: string; name: string; prompt: string; cron: string; summary: string; enabled: boolean; days: number },
): void {
  asset(store, sceneId, actor, spec.days, {
    id: `ast_schedule_${spec.subscription}`,
    type: "quenro/schedule",
    name: spec.name,
    external_id: spec.subscription,
    fields: {
      prompt: spec.prompt,
      cron: spec.cron,
      interval_seconds: null,
      enabled: spec.enabled,
      anchors: [],
      run_as: null,
      schedule_summary: spec.summary,
      current_status: "healthy",
      last_run_at: ago(0.4),
      stats: { total_runs: spec.days, fail_count: 0 },
    },
  });
}
