import type { Actor, Store } from "./store.ts";
import { asset, node } from "./seed.ts";

// What the scene pane shows beyond plain tiles: machinery the grid never
// shows, tiles only a member sees, the smallest tile sizes, and a scene that
// holds nothing to show yet.
export function seedScenes(store: Store, actor: Actor): void {
  asset(store, "scn_research", actor, 15, {
    id: "ast_research_runner", type: "quenro/runner", name: "Research runner",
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
