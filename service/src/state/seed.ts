import { Store, type Actor } from "./store.ts";
import type { Asset, Job, Member, SceneNode } from "./model.ts";
import { hashPassword } from "./passwords.ts";
import { seedWidgets } from "./seedWidgets.ts";
import { seedScenes } from "./seedScenes.ts";
import { seedJobs } from "./seedJobs.ts";
import { MOODBOARD, SIGNUP_CHART } from "./seedCanvases.ts";

export const PRIMARY_USER_EMAIL = "ada@example.com";

// The people and agents who recur through the sample state.
const ADA = { name: "Ada Lovelace", email: PRIMARY_USER_EMAIL, github_username: "ada-l" };
const GRACE = { name: "Grace Hopper", email: "grace@example.com", github_username: "ghopper" };
const WRITER: [string, string, string] = ["Writer", "pencil.tip.crop.circle", "f472b6"];
const ANALYST: [string, string, string] = ["Analyst", "chart.bar", "60a5fa"];

// Sample state: two worlds of a small product team, as a user would have
// built them up over a few weeks. Ids are fixed, so tests can name them.
export function seed(password: string): Store {
  const store = new Store();
  const passwordHash = hashPassword(password);
  store.addUser({ id: "usr_ada", ...ADA, password_hash: passwordHash, avatar_url: null });
  store.addUser({ id: "usr_grace", ...GRACE, password_hash: passwordHash, avatar_url: null });
  const ada: Actor = { type: "user", name: ADA.name, id: "usr_ada" };
  const writer: Actor = { type: "agent", name: "Writer", id: "agt_writer" };

  // ---- Northwind Labs ----
  node(store, { id: "wld_northwind", name: "Northwind Labs", parent: null, icon: "building.2", tint: "f0a500", days: 40,
    description: "Product and growth for the Northwind app" }, ada);
  member(store, "wld_northwind", { id: "mem_nw_ada", ...ADA, role: "owner", joined_days: 40 });
  member(store, "wld_northwind", { id: "mem_nw_grace", ...GRACE, role: "member", joined_days: 31 });
  member(store, "wld_northwind", { id: "mem_nw_katherine", name: "Katherine Johnson", email: "katherine@example.com", role: "member", invited_days: 2 });

  node(store, { id: "scn_launch", name: "Spring launch", parent: "wld_northwind", icon: "megaphone", tint: "f97316", days: 21,
    description: "Everything for the 2.0 release on the 14th" }, ada);
  member(store, "scn_launch", { id: "mem_launch_ada", ...ADA, role: "owner", joined_days: 21 });
  member(store, "scn_launch", { id: "mem_launch_grace", ...GRACE, role: "member", joined_days: 20 });
  asset(store, "scn_launch", ada, 20, {
    id: "ast_launch_checklist", type: "quenro/note", name: "Launch checklist", icon: "list.bullet", color: "f0a500",
    view_config: { sort_order: 0, widget_size: 4, widget_rows: 2 },
    widget_data: { type: "document", content: "# Launch checklist\n\n- [x] Freeze features\n- [x] Beta feedback triaged\n- [ ] Store listing copy\n- [ ] Press embargo e-mail\n- [ ] Status page banner" },
  });
  asset(store, "scn_launch", writer, 12, {
    id: "ast_launch_brief", type: "google_docs/document", name: "Launch brief", icon: "doc.text", color: "4285f4",
    external_id: "1aB2cD3eF4", external_url: "https://docs.google.com/document/d/1aB2cD3eF4/edit",
    view_config: { sort_order: 1, widget_size: 4, widget_rows: 4 },
    widget_data: {
      type: "document", title: "Northwind 2.0 launch brief", word_count: 1240, reading_time_minutes: 6,
      content: "## Why 2.0\n\nOffline sync and shared boards were the two most requested features in the beta.\n\n## Audience\n\nTeams of 5 to 50 who plan work on the go.",
    },
  });
  asset(store, "scn_launch", ada, 9, {
    id: "ast_launch_dashboard", type: "quenro/webview", name: "Signup dashboard", icon: "chart.line.uptrend.xyaxis", color: "22c55e",
    view_config: { sort_order: 2, widget_size: 4, widget_rows: 4, interactive: true },
    widget_data: { subtitle: "Live signups by channel", chart: structuredClone(SIGNUP_CHART) },
  });
  asset(store, "scn_launch", ada, 6, {
    id: "ast_launch_photos", type: "quenro/file", name: "press-photos.zip", icon: "shippingbox", color: "94a3b8",
    view_config: { sort_order: 3, widget_size: 2, widget_rows: 2 },
    metadata: { url: "https://files.example.com/northwind/press-photos.zip", mime_type: "application/zip", filename: "press-photos.zip", size_bytes: 48_312_004 },
    external_url: "https://files.example.com/northwind/press-photos.zip",
  });
  asset(store, "scn_launch", writer, 4, {
    id: "ast_launch_budget", type: "google_sheets/spreadsheet", name: "Channel budget", icon: "tablecells", color: "0f9d58",
    view_config: { sort_order: 4, widget_size: 4, widget_rows: 2 },
    widget_data: {
      type: "table", title: "Q2 channel budget", headers: ["Channel", "Budget", "Spent"],
      rows: [["Podcasts", "$12,000", "$7,450"], ["Newsletter swaps", "$4,000", "$3,900"], ["Search", "$9,500", "$2,100"]],
      row_ids: ["podcasts", "newsletters", "search"], total_rows: 3,
    },
  });
  asset(store, "scn_launch", ada, 2, {
    id: "ast_launch_blockers", type: "github/issues", name: "Launch blockers", icon: "ladybug", color: "a78bfa",
    external_url: "https://github.com/northwind/app/issues?q=label%3Alaunch",
    view_config: { sort_order: 5, widget_size: 4, widget_rows: 2 },
    widget_data: {
      type: "list",
      items: [
        { id: "412", title: "Sync conflict dialog loses the draft", detail: "2024-05-02T09:14:00Z", tone: "fail", unread: true },
        { id: "407", title: "Share sheet crashes on iPad split view", detail: "2024-04-30T16:40:00Z", tone: "warn" },
        { id: "399", title: "Onboarding copy review", detail: "2024-04-28T11:05:00Z", tone: "ok" },
      ],
    },
  });
  job(store, "scn_launch", { id: "job_announce", title: "Draft the launch announcement", prompt: "Draft the blog post announcing 2.0, using the launch brief.",
    status: "running", run_status: "running", origin: "human", agent: WRITER, user_name: "Ada Lovelace",
    asset_ids: ["ast_launch_brief"], message_count: 7, hours: 1, last_message: "I've drafted the intro and the offline-sync section; working on pricing next." });
  job(store, "scn_launch", { id: "job_feedback", title: "Summarise beta feedback", prompt: "Summarise the last two weeks of beta feedback by theme.",
    status: "completed", run_status: null, origin: "human", agent: ANALYST, user_name: "Grace Hopper",
    asset_ids: ["ast_launch_checklist"], message_count: 12, hours: 30, last_message: "Three themes stand out: sync reliability, board sharing and iPad layout." });
  job(store, "scn_launch", { id: "job_budget", title: "Rebalance the channel budget", prompt: "Move unspent search budget to podcasts.",
    status: "awaiting_approval", run_status: "awaiting_approval", origin: "human", agent: ANALYST, user_name: "Ada Lovelace",
    asset_ids: ["ast_launch_budget"], message_count: 4, hours: 3, last_message: "I'd like to update 2 cells in Channel budget. Approve?" });
  job(store, "scn_launch", { id: "job_digest", title: "Nightly signup digest", prompt: "Post yesterday's signups by channel.",
    status: "completed", run_status: null, origin: "schedule", agent: ["Reporter", "newspaper.fill", "facc15"], user_name: null,
    asset_ids: ["ast_launch_dashboard"], message_count: 3, hours: 9, last_message: "1,204 signups yesterday, 38% from podcasts." });
  job(store, "scn_launch", { id: "job_issue_sync", title: "Sync launch issues", prompt: "Refresh the launch blockers from GitHub.",
    status: "failed", run_status: null, origin: "mcp", agent: ["GitHub", "arrow.triangle.branch", "8b949e"], user_name: null,
    asset_ids: ["ast_launch_blockers"], message_count: 2, hours: 5, last_message: "GitHub answered 502; will try again on the next run." });

  node(store, { id: "scn_presskit", name: "Press kit", parent: "wld_northwind", icon: "newspaper.fill", tint: "38bdf8", days: 14,
    description: "Assets and boilerplate for journalists" }, ada);
  member(store, "scn_presskit", { id: "mem_press_ada", ...ADA, role: "owner", joined_days: 14 });
  asset(store, "scn_presskit", ada, 13, {
    id: "ast_press_boilerplate", type: "quenro/note", name: "Company boilerplate", icon: "doc.plaintext", color: "38bdf8",
    view_config: { sort_order: 0, widget_size: 4, widget_rows: 2 },
    widget_data: { type: "document", content: "Northwind makes planning tools for teams that work on the move. Founded in 2019, it serves 4,000 teams in 30 countries." },
  });
  asset(store, "scn_presskit", ada, 13, {
    id: "ast_press_logos", type: "quenro/file", name: "logo-pack.zip", icon: "photo.artframe", color: "94a3b8",
    view_config: { sort_order: 1, widget_size: 2, widget_rows: 2 },
    metadata: { url: "https://files.example.com/northwind/logo-pack.zip", mime_type: "application/zip", filename: "logo-pack.zip", size_bytes: 2_204_711 },
  });

  node(store, { id: "scn_research", name: "Customer research", parent: "wld_northwind", icon: "person.2.fill", tint: "a78bfa", days: 35,
    description: "Interviews and survey results" }, ada);
  member(store, "scn_research", { id: "mem_research_ada", ...ADA, role: "owner", joined_days: 35 });
  asset(store, "scn_research", writer, 10, {
    id: "ast_research_synthesis", type: "notion/page", name: "Interview synthesis", icon: "doc.text.magnifyingglass", color: "e5e7eb",
    external_url: "https://www.notion.so/northwind/Interview-synthesis-8f2c",
    view_config: { sort_order: 0, widget_size: 4, widget_rows: 4 },
    widget_data: { type: "document", title: "12 interviews, April", word_count: 3410, reading_time_minutes: 14,
      content: "## Top pains\n\n1. Plans drift when people are offline.\n2. Boards are hard to share outside the team." },
  });
  asset(store, "scn_research", ada, 8, {
    id: "ast_research_nps", type: "typeform/metric", name: "Beta NPS", icon: "star.fill", color: "facc15",
    view_config: { sort_order: 1, widget_size: 2, widget_rows: 2 },
    widget_data: { type: "metric", value: 47, label: "from 318 responses" },
  });
  job(store, "scn_research", { id: "job_tagging", title: "Tag interview notes", prompt: "Tag each interview note with its main themes.",
    status: "completed", run_status: null, origin: "human", agent: ANALYST, user_name: "Ada Lovelace",
    asset_ids: ["ast_research_synthesis"], message_count: 9, hours: 50, last_message: "Tagged 12 notes with 7 themes." });

  // ---- Harbor Studio ----
  node(store, { id: "wld_harbor", name: "Harbor Studio", parent: null, icon: "paintbrush.pointed", tint: "38bdf8", days: 60,
    description: "Ada's design studio" }, ada);
  member(store, "wld_harbor", { id: "mem_hb_ada", ...ADA, role: "owner", joined_days: 60 });
  member(store, "wld_harbor", { id: "mem_hb_margaret", name: "Margaret Hamilton", email: "margaret@example.com", github_username: "mhamilton", role: "member", joined_days: 44 });

  node(store, { id: "scn_brand", name: "Brand refresh", parent: "wld_harbor", icon: "sparkles", tint: "f472b6", days: 25,
    description: "New identity for the Tidewater client" }, ada);
  member(store, "scn_brand", { id: "mem_brand_ada", ...ADA, role: "owner", joined_days: 25 });
  asset(store, "scn_brand", ada, 24, {
    id: "ast_brand_notes", type: "quenro/note", name: "Workshop notes", icon: "pencil.tip.crop.circle", color: "f472b6",
    view_config: { sort_order: 0, widget_size: 4, widget_rows: 2 },
    widget_data: { type: "document", content: "Keywords from the workshop: *calm*, *coastal*, *precise*.\n\nAvoid navy; the competitor owns it." },
  });
  asset(store, "scn_brand", ada, 11, {
    id: "ast_brand_moodboard", type: "quenro/webview", name: "Moodboard", icon: "photo.on.rectangle.angled", color: "fb7185",
    view_config: { sort_order: 1, widget_size: 8, widget_rows: 4 },
    widget_data: { subtitle: "Figma board, read-only", board: structuredClone(MOODBOARD) },
  });

  node(store, { id: "scn_studio_ops", name: "Studio operations", parent: "wld_harbor", icon: "gearshape", tint: "94a3b8", days: 58,
    description: "Invoices, contracts and the rota" }, ada);
  member(store, "scn_studio_ops", { id: "mem_ops_ada", ...ADA, role: "owner", joined_days: 58 });
  asset(store, "scn_studio_ops", ada, 30, {
    id: "ast_ops_invoices", type: "quickbooks/invoices", name: "Open invoices", icon: "banknote", color: "22c55e",
    view_config: { sort_order: 0, widget_size: 4, widget_rows: 2 },
    widget_data: { type: "record", pairs: [{ key: "Tidewater", value: "$8,400" }, { key: "Pier 9 Café", value: "$1,250" }],
      footer: [{ label: "Outstanding", value: "$9,650", emphasized: true }] },
  });
  job(store, "scn_studio_ops", { id: "job_chase", title: "Chase overdue invoices", prompt: "Draft polite reminders for invoices over 30 days.",
    status: "cancelled", run_status: null, origin: "human", agent: WRITER, user_name: "Ada Lovelace",
    asset_ids: ["ast_ops_invoices"], message_count: 1, hours: 70, last_message: null });
  seedWidgets(store, ada);
  seedJobs(store);
  seedScenes(store, ada);
  store.orderSeededHistory();
  return store;
}

const HOUR = 3_600_000;
const ago = (hours: number) => new Date(Date.now() - hours * HOUR).toISOString();

export function node(
  store: Store,
  spec: { id: string; name: string; parent: string | null; icon: string; tint: string; days: number; description: string },
  actor: Actor,
): void {
  const at = ago(spec.days * 24);
  const record: SceneNode = {
    id: spec.id,
    slug: store.freeSlug(spec.name, spec.parent),
    name: spec.name,
    description: spec.description,
    icon_name: spec.icon,
    tint: spec.tint,
    parent_id: spec.parent,
    is_visible_to_org: true,
    notify_on_complete: false,
    settings: { requireApproval: false },
    is_archived: false,
    created_at: at,
    updated_at: at,
  };
  store.addNode(record);
  store.commit(spec.id, { scene: true }, `Created ${spec.name}`, actor, at);
  if (spec.parent !== null) store.commit(spec.parent, { children: true }, `Added scene ${spec.name}`, actor, at);
}

function member(
  store: Store,
  sceneId: string,
  spec: { id: string; name: string; email: string; github_username?: string; role: string; joined_days?: number; invited_days?: number },
): void {
  const record: Member = {
    id: spec.id,
    name: spec.name,
    github_username: spec.github_username ?? null,
    email: spec.email,
    avatar_url: spec.github_username ? `https://avatars.example.com/${spec.github_username}.png` : null,
    role: spec.role,
    joined_at: spec.joined_days === undefined ? null : ago(spec.joined_days * 24),
    invited_at: spec.invited_days === undefined ? null : ago(spec.invited_days * 24),
  };
  store.putMember(sceneId, record);
}

export function asset(store: Store, sceneId: string, actor: Actor, daysAgo: number, spec: Partial<Asset> & Pick<Asset, "id" | "type" | "name">): void {
  const at = ago(daysAgo * 24);
  const { id, type, name, ...rest } = spec;
  const record: Asset = {
    id,
    type,
    name,
    description: "",
    icon: null,
    color: null,
    health: "healthy",
    external_id: null,
    external_url: null,
    external_id_url: null,
    view_config: {},
    widget_data: null,
    fields: null,
    metadata: null,
    account_id: null,
    layer_slug: null,
    created_at: at,
    updated_at: at,
    refreshed_at: at,
    ...rest,
  };
  store.putAsset(sceneId, record);
  store.commit(sceneId, { assets: [record.id] }, `Added ${record.name}`, actor, at);
}

function job(
  store: Store,
  sceneId: string,
  spec: {
    id: string; title: string; prompt: string; status: string; run_status: string | null; origin: string;
    agent: [string, string, string]; user_name: string | null; asset_ids: string[]; message_count: number;
    hours: number; last_message: string | null;
  },
): void {
  const record: Job = {
    id: spec.id,
    title: spec.title,
    prompt: spec.prompt,
    last_message: spec.last_message,
    status: spec.status,
    run_status: spec.run_status,
    origin: spec.origin,
    asset_ids: spec.asset_ids,
    affected_asset_ids: spec.asset_ids,
    user_name: spec.user_name,
    agent_name: spec.agent[0],
    agent_icon: spec.agent[1],
    agent_color: spec.agent[2],
    message_count: spec.message_count,
    created_at: ago(spec.hours + 1),
    updated_at: ago(spec.hours),
  };
  store.putJob(sceneId, record);
}
