import type { Store, Actor } from "./store.ts";
import { asset } from "./seed.ts";

const FLOOR_PLAN = `<svg xmlns="http://www.w3.org/2000/svg" width="640" height="360" viewBox="0 0 640 360">
<rect width="640" height="360" fill="#1b2430"/>
<g fill="none" stroke="#7dd3fc" stroke-width="4"><rect x="30" y="30" width="580" height="300" rx="6"/><path d="M250 30v170M250 250v80M250 200h120M430 30v300M430 180h180"/></g>
<g fill="#e0f2fe" font-family="sans-serif" font-size="20"><text x="80" y="180">Studio floor</text><text x="280" y="120">Meeting</text><text x="460" y="110">Kitchen</text><text x="470" y="270">Print room</text></g>
</svg>`;

const RUNBOOK = [
  "# Website release runbook",
  "",
  "Releases go out on **Tuesdays** after the client sign-off. Check the [status page](https://status.example.com) first.",
  "",
  "1. Tag the release",
  "2. Build and upload",
  "",
  "3. Purge the cache",
  "",
  "```bash",
  "# tag and push",
  'git tag -a "v$(date +%Y.%m.%d)" -m "release"',
  "git push --tags",
  "```",
  "",
  "```ts",
  "export async function purge(zone: string): Promise<number> {",
  "  const answer = await fetch(`/zones/${zone}/purge`, { method: \"POST\" });",
  "  return answer.status; // 200 when done",
  "}",
  "```",
  "",
  "```python",
  "def invoice_total(lines: list) -> float:",
  "    return sum(line['hours'] * 95.0 for line in lines)  # studio rate",
  "```",
  "",
  "```json",
  '{ "zone": "tidewater", "ttl": 3600, "purge": true }',
  "```",
  "",
  "| Step | Owner | Minutes |",
  "|:-----|:-----:|--------:|",
  "| Tag | Ada | 5 |",
  "| Purge | Margaret | 2 |",
  "",
  "> Roll back with `git revert` — never *force-push* the main branch.",
].join("\n");

// One asset of every kind of widget data the client draws, in the studio's
// operations scene.
export function seedWidgets(store: Store, actor: Actor): void {
  asset(store, "scn_studio_ops", actor, 12, {
    id: "ast_ops_runbook", type: "quenro/note", name: "Release runbook", icon: "terminal", color: "0a84ff",
    view_config: { sort_order: 1, widget_size: 4, widget_rows: 4 },
    widget_data: { type: "document", content: RUNBOOK, subtitle: "Updated after the March release" },
  });
  asset(store, "scn_studio_ops", actor, 20, {
    id: "ast_ops_floorplan", type: "quenro/image", name: "Studio floor plan", icon: "photo.artframe", color: "38bdf8",
    view_config: { sort_order: 2, widget_size: 4, widget_rows: 2 },
    widget_data: { type: "image", url: `data:image/svg+xml;base64,${Buffer.from(FLOOR_PLAN).toString("base64")}`, alt: "Floor plan of the studio", title: "Floor plan" },
  });
  asset(store, "scn_studio_ops", actor, 8, {
    id: "ast_ops_rota", type: "google_sheets/spreadsheet", name: "Studio rota", icon: "tablecells", color: "0f9d58",
    view_config: { sort_order: 3, widget_size: 4, widget_rows: 2 },
    widget_data: {
      type: "table", title: "Who opens the studio", headers: ["Day", "Opens", "Closes"],
      rows: [["Monday", "Ada", "Margaret"], { Day: "Tuesday", Opens: "Margaret", Closes: "Ada" }, ["Wednesday", "Ada", null]],
      row_ids: ["mon", "tue", "wed"], total_rows: 5,
    },
  });
  asset(store, "scn_studio_ops", actor, 5, {
    id: "ast_ops_contracts", type: "docusign/envelopes", name: "Contracts", icon: "doc.text", color: "ffd60a",
    view_config: { sort_order: 4, widget_size: 4, widget_rows: 2 },
    widget_data: {
      type: "list",
      items: [
        { id: "env-88", title: "Tidewater brand retainer", subtitle: "Awaiting client signature", detail: new Date(Date.now() - 3 * 86_400_000).toISOString(),
          tone: "warn", unread: true, badge: { text: "Due Fri", color: "ff9f0a" },
          details: [{ key: "Value", value: "$24,000" }, { key: "Term", value: "12 months" }],
          content: "Retainer covers **brand guardian** work and up to 20 hours a month.", url: "https://docusign.example.com/env-88" },
        { id: "env-85", title: "Pier 9 Café menu design", subtitle: "Signed", detail: new Date(Date.now() - 9 * 86_400_000).toISOString(), tone: "ok",
          url: "https://docusign.example.com/env-85" },
        { title: "Freelancer NDA template", subtitle: "Draft", tone: "fail" },
      ],
    },
  });
  asset(store, "scn_studio_ops", actor, 3, {
    id: "ast_ops_hours", type: "harvest/metric", name: "Billable hours", icon: "clock.arrow.circlepath", color: "ff9f0a",
    view_config: { sort_order: 5, widget_size: 2, widget_rows: 2 },
    widget_data: { type: "metric", value: 126, label: "this month" },
  });
  asset(store, "scn_studio_ops", actor, 1, {
    id: "ast_ops_site", type: "uptime/monitor", name: "Studio website", icon: "globe", color: "34c759",
    view_config: { sort_order: 6, widget_size: 2, widget_rows: 2 },
    widget_data: { type: "status", label: "Operational", detail: "99.98% over 30 days" },
  });
  asset(store, "scn_studio_ops", actor, 2, {
    id: "ast_ops_capacity", type: "quenro/webview", name: "Team capacity", icon: "chart.bar", color: "5e5ce6",
    view_config: { sort_order: 7, widget_size: 4, widget_rows: 2 },
    widget_data: {
      subtitle: "Booked hours this week", unit: "h",
      parts: [
        { anchor: "person[ada]", label: "Ada", value: 34 },
        { anchor: "person[margaret]", label: "Margaret", value: 28, target_asset_id: "ast_ops_rota" },
        { anchor: "person[grace]", label: "Grace", value: 12 },
      ],
    },
  });
}
