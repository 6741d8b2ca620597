import type { SceneRecord } from "../api/sync";

export const DEMO_WORLD = { id: "org_demo", slug: "demo", name: "Demo world", icon_name: "sparkles", tint: "f0a500" };

export const FULL_DEMO_SCENE: SceneRecord & { id: string; name: string } = {
  id: "scn_demo_launch",
  name: "Product launch",
  description: "Plans, copy and numbers for the spring release",
  assets: [
    { id: "ast_demo_checklist", type: "quenro/note", name: "Launch checklist", icon: "list.bullet", color: "f0a500",
      view_config: { sort_order: 0, widget_size: 4, widget_rows: 2 },
      widget_data: { type: "document", content: "# Launch checklist\n\n- [x] Freeze features\n- [ ] Store listing copy" } },
    // Drawn from its own data: the demo has no service that could render a web widget.
    { id: "ast_demo_signups", type: "posthog/insight", name: "Signups", icon: "chart.line.uptrend.xyaxis", color: "22c55e",
      view_config: { sort_order: 1, widget_size: 4, widget_rows: 4 },
      widget_data: {
        type: "list",
        subtitle: "Signups by channel this week",
        items: [
          { id: "podcasts", title: "Podcasts", detail: "412", badge: { text: "+18%", color: "22c55e" } },
          { id: "search", title: "Search", detail: "356", badge: { text: "+6%", color: "22c55e" } },
          { id: "newsletter", title: "Newsletter", detail: "221", badge: { text: "−3%", color: "f97316" } },
          { id: "referrals", title: "Referrals", detail: "148", badge: { text: "+31%", color: "22c55e" } },
          { id: "social", title: "Social", detail: "97", badge: { text: "+2%", color: "22c55e" } },
        ],
      } },
    { id: "ast_demo_budget", type: "google_sheets/spreadsheet", name: "Channel budget", icon: "tablecells", color: "0f9d58",
      view_config: { sort_order: 2, widget_size: 4, widget_rows: 2 },
      widget_data: { type: "table", headers: ["Channel", "Budget"], rows: [["Podcasts", "$12,000"], ["Search", "$9,500"]] } },
    { id: "ast_demo_nps", type: "typeform/metric", name: "Beta NPS", icon: "star.fill", color: "facc15",
      view_config: { sort_order: 3, widget_size: 2, widget_rows: 2 }, widget_data: { type: "metric", value: 47, label: "from 318 responses" } },
    { id: "ast_demo_issues", type: "github/issues", name: "Launch blockers", icon: "ladybug", color: "a78bfa",
      description: "Launch blockers: 3 open", health: "warning",
      view_config: { sort_order: 4, widget_size: 4, widget_rows: 1 } },
    { id: "ast_demo_press", type: "quenro/file", name: "press-kit.zip", icon: "shippingbox", color: "94a3b8",
      view_config: { sort_order: 5 } },
    { id: "ast_demo_brand", type: "figma/file", name: "Brand assets", color: "ff375f", view_config: { sort_order: 6 } },
    { id: "ast_demo_digest", type: "quenro/schedule", name: "Nightly signup digest", external_id: "sub_demo_digest",
      fields: { prompt: "Post yesterday's signups by channel.", cron: "0 7 * * *", enabled: true } },
  ],
  jobs: [
    { id: "job_demo_announce", title: "Draft the launch announcement", status: "running", agent_name: "Writer" },
    { id: "job_demo_feedback", title: "Summarise beta feedback", status: "completed", agent_name: "Analyst" },
    { id: "job_demo_digest", title: "Nightly signup digest", status: "completed", parent_job_id: "sub_demo_digest" },
  ],
  scenes: [],
  members: [],
  state_hash: "demo-1",
};

export const EMPTY_DEMO_SCENE: SceneRecord & { id: string; name: string } = {
  id: "scn_demo_empty",
  name: "Fresh start",
  description: "",
  assets: [],
  jobs: [],
  scenes: [],
  members: [],
  state_hash: "demo-empty",
};

export const DEMO_SCENE_LIST = [
  { id: "scn_demo_launch", name: "Product launch", description: "Spring release", icon_name: "megaphone", tint: "f97316" },
  { id: "scn_demo_research", name: "Research notes", description: "Interviews and findings", icon_name: "book", tint: "4285f4" },
  { id: "scn_demo_hiring", name: "Hiring", description: "Open roles", icon_name: "person.2", tint: "a78bfa" },
];
