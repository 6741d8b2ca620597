import type { IntegrationDef, ItemRecord } from "./integrations.ts";

// The providers every world offers, the catalogue of further integrations and
// what can be browsed at each. Five providers start connected, so the grid
// dims the ones that still need an account.
export const PROVIDERS: IntegrationDef[] = [
  { id: "github", name: "GitHub", color: "8b949e", icon: "arrow.triangle.branch", requiresConnection: true, oauthProvider: "github",
    connectedAtStart: true,
    assetTypes: [
      { id: "repository", name: "Repositories", icon: "folder", hasSearch: true,
        crud: { delete: { confirm: "Disconnect this repository from Quenro? It stays on GitHub." } } },
      { id: "issues", name: "Issues", icon: "ladybug", hasSearch: true },
    ] },
  { id: "google_sheets", name: "Google Sheets", color: "0f9d58", icon: "tablecells", requiresConnection: true, oauthProvider: "google",
    connectedAtStart: true,
    assetTypes: [
      { id: "spreadsheet", name: "Spreadsheets", icon: "tablecells", hasSearch: true,
        crud: {
          create: { method: "form", buttonLabel: "New spreadsheet", buttonSubtitle: "Start blank or from a template",
            fields: [
              { id: "intro", type: { kind: "header", title: "Spreadsheet", subtitle: "It is created in your Google Drive." } },
              { id: "name", label: "Name", required: true, type: { kind: "text", placeholder: "Q3 forecast" } },
              { id: "template", label: "Template", defaultValue: "blank",
                type: { kind: "select", options: [{ value: "blank", label: "Blank" }, { value: "budget", label: "Budget" }, { value: "tracker", label: "Project tracker" }] } },
              { id: "share", label: "Share with the team", type: { kind: "boolean" } },
              { id: "shareWith", label: "Team e-mail", description: "Everyone on this list gets edit access.",
                visibleWhen: { field: "share", value: "true" }, type: { kind: "text", placeholder: "team@example.com" } },
            ] },
          delete: {},
        } },
    ] },
  { id: "gmail", name: "Gmail", color: "ea4335", icon: "envelope", requiresConnection: true, oauthProvider: "google", connectedAtStart: true,
    assetTypes: [{ id: "label", name: "Labels", icon: "tray", hasSearch: false }] },
  { id: "slack", name: "Slack", color: "4a154b", icon: "bubble.left", requiresConnection: true, connectedAtStart: true,
    assetTypes: [{ id: "channel", name: "Channels", icon: "bubble.left", hasSearch: true }] },
  { id: "google_calendar", name: "Google Calendar", color: "4285f4", icon: "calendar", requiresConnection: true, oauthProvider: "google",
    connectedAtStart: true,
    assetTypes: [{ id: "calendar", name: "Calendars", icon: "calendar", hasSearch: false }] },
  { id: "figma", name: "Figma", color: "a259ff", icon: "paintbrush.pointed", requiresConnection: true, oauthProvider: "figma",
    instructionText: "Sign in to Figma to browse your design files.",
    assetTypes: [
      { id: "file", name: "Files", icon: "photo.artframe", hasSearch: true,
        crud: { create: { method: "oauth", buttonLabel: "Connect Figma", buttonSubtitle: "Sign in to browse your design files" } } },
    ] },
  { id: "linear", name: "Linear", color: "5e6ad2", icon: "bolt", requiresConnection: true,
    assetTypes: [{ id: "issue", name: "Issues", icon: "ladybug", hasSearch: true,
      crud: { create: { method: "device_code", buttonLabel: "Connect Linear", buttonSubtitle: "Pair with a code" } } }] },
  { id: "webhook", name: "Webhooks", color: "f0a500", icon: "antenna.radiowaves.left.and.right", requiresConnection: false,
    assetTypes: [
      { id: "endpoint", name: "Endpoints", icon: "network", hasSearch: false,
        crud: {
          create: { method: "form", buttonLabel: "Add endpoint", buttonSubtitle: "Receive events from any service",
            fields: [
              { id: "name", label: "Name", type: { kind: "text" } },
              { id: "url", label: "Address", required: true, description: "Events are posted here as JSON.", type: { kind: "url", placeholder: "https://" } },
              { id: "secret", label: "Signing secret", type: { kind: "secret" } },
              { id: "retries", label: "Retries", defaultValue: 3, type: { kind: "number", min: 0, max: 10 } },
              { id: "advanced", label: "Custom headers", type: { kind: "boolean" } },
              { id: "headers", label: "Headers", visibleWhen: { field: "advanced", value: "true" }, type: { kind: "code" } },
            ] },
          delete: { confirm: "Delete this endpoint? Events stop arriving at once." },
        } },
    ] },
];

// Further integrations, each with its own mark from the app's glyph set.
const CATALOG_ENTRIES: [name: string, color: string, icon: string][] = [
  ["Postgres", "336791", "cylinder"],
  ["Sentry", "362d59", "exclamationmark.triangle.fill"],
  ["Stripe", "635bff", "creditcard"],
  ["Notion", "111111", "doc.richtext.fill"],
  ["Jira", "0052cc", "list.bullet.rectangle"],
  ["Airtable", "18bfff", "tablecells.fill"],
  ["HubSpot", "ff7a59", "person.2"],
  ["Zendesk", "03363d", "bubble.left.and.bubble.right"],
  ["Intercom", "1f8ded", "message"],
  ["Vercel", "000000", "arrowtriangle.right.fill"],
];

export const CATALOG: IntegrationDef[] = CATALOG_ENTRIES.map(([name, color, icon]) => ({
  id: `mcp_${name.toLowerCase()}`,
  name,
  color,
  icon,
  requiresConnection: false,
  assetTypes: [{ id: "server", name: "Tools", icon, hasSearch: false }],
}));

export function seedItems(): Map<string, ItemRecord[]> {
  return new Map<string, ItemRecord[]>([
    ["github/repository", [
      { id: "northwind/app", name: "northwind/app", description: "The Northwind mobile app", accountId: "acc_gh_ada" },
      { id: "northwind/site", name: "northwind/site", description: "Marketing site", accountId: "acc_gh_ada" },
      { id: "northwind/design-system", name: "northwind/design-system", description: "Shared components", accountId: "acc_gh_ada" },
    ]],
    ["github/issues", [
      { id: "northwind/app#412", name: "Sync conflict dialog loses the draft", description: "northwind/app", parentId: "northwind/app" },
    ]],
    ["google_sheets/spreadsheet", [
      { id: "sheet_budget", name: "Q2 channel budget", description: "Edited yesterday", accountId: "acc_google_ada", metadata: { url: "https://sheets.example.com/sheet_budget" } },
      { id: "sheet_hiring", name: "Hiring plan", description: "Edited last week", accountId: "acc_google_ada" },
    ]],
    ["gmail/label", [{ id: "INBOX", name: "Inbox", description: "ada@example.com" }, { id: "Label_press", name: "Press", description: "ada@example.com" }]],
    ["slack/channel", [{ id: "C01LAUNCH", name: "#launch", description: "12 members" }, { id: "C02GENERAL", name: "#general", description: "48 members" }]],
    ["google_calendar/calendar", [{ id: "primary", name: "Ada Lovelace", description: "Primary calendar" }]],
    ["figma/file", [{ id: "fig_brand", name: "Brand refresh", description: "Design team" }]],
  ]);
}
