const PROVIDER_PREFIXES = [
  "google_search_console", "google_calendar", "google_sheets", "google_drive", "openai_codex", "claude_code",
  "sap_successfactors", "sap_fieldglass", "sap_integration_suite", "sap_s4hana", "quenro", "github", "gmail",
  "slack", "outlook", "sharepoint", "onedrive", "google", "postgres", "redis", "stripe", "s3", "cloudflare",
  "render", "vercel", "flyio", "shopify", "linear", "jira", "figma", "notion", "airtable", "hubspot",
  "salesforce", "zapier",
];

// Longest first, so google_search_console_query loses the longer prefix; the
// sort keeps equal lengths in the order above.
export const providerPrefixes: readonly string[] = [...PROVIDER_PREFIXES].sort((a, b) => b.length - a.length);

// What a call whose name is missing, or says nothing, is called.
const UNNAMED_TOOL = "Tool";

// A name with no word in it: missing (read as ""), blank or only "_".
export const isUnnamed = (name: string): boolean => name.replace(/[_\s]+/g, "") === "";

// A tool's name as a person reads it: without its provider or tool server,
// in words with capitals.
export function displayName(name: string): string {
  if (isUnnamed(name)) return UNNAMED_TOOL;
  let rest = name;
  const server = /^mcp__[^_]+__(.+)$/.exec(name);
  if (server) rest = server[1]!;
  else {
    const prefix = providerPrefixes.find((p) => name.startsWith(`${p}_`) && name.length > p.length + 1);
    if (prefix !== undefined) rest = name.slice(prefix.length + 1);
  }
  return rest.replace(/_/g, " ").replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
}

export function toolDisplayName(name: string, title?: string): string {
  return title ? title : displayName(name);
}

const normalised = (text: string) => text.replace(/[_-]+/g, " ").replace(/\s+/g, " ").trim().toLowerCase();

// The call's title, when it says more than its name.
export function distinctTitle(call: { name: string; title?: string }): string {
  const title = (call.title ?? "").trim();
  if (title === "" || normalised(title) === normalised(displayName(call.name))) return "";
  return title;
}

export function monogram(name: string): string {
  const words = name.replace(/^(mcp|llm)_/, "").split(/[_\-\s]+/).filter((w) => w !== "");
  if (words.length === 0) return "·";
  const letters = words.length >= 2 ? words[0]![0]! + words[1]![0]! : words[0]!.slice(0, 2);
  return letters.toUpperCase();
}
