import type { SceneRecord } from "../api/sync";

export const DEMO_WORLD = { id: "org_demo", slug: "demo", name: "Demo world", icon_name: "sparkles", tint: "f0a500" };

export const FULL_DEMO_SCENE: SceneRecord & { id: string; name: string } = {
  id: "scn_demo_launch",
  name: "Product launch",
  description: "Plans, copy and numbers for the spring release",
  assets: [
    { id: "ast_demo_checklist", type: "quenro/note", name: "Launch checklist", icon: "list.bullet", color: "f0a500",
      view_config: { sort_order: 0, widget_size: "medium" },
      widget_data: { type: "document", content: "# Launch checklist\n\n- [x] Freeze features\n- [ ] Store listing copy" } },
    { id: "ast_demo_signups", type: "quenro/webview", name: "Signups", icon: "chart.line.uptrend.xyaxis", color: "22c55e",
      view_config: { sort_order: 1, widget_size: "large" } },
    { id: "ast_demo_budget", type: "google_sheets/spreadsheet", name: "Channel budget", icon: "tablecells", color: "0f9d58",
      view_config: { sort_order: 2, widget_size: "medium" } },
  ],
  jobs: [],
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
