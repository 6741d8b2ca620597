// One-line summaries of what a call was given and what it answered. They
// look only a few levels deep, so even a large output is cheap to summarise
// on every update.

export function ellipsize(text: string, length = 80): string {
  const collapsed = text.replace(/\s+/g, " ").trim();
  return collapsed.length > length ? `${collapsed.slice(0, length - 1)}…` : collapsed;
}

const cut = (text: string, keep: number, limit: number) => (text.length > limit ? `${text.slice(0, keep)}…` : text);

const INPUT_KEYS = ["query", "q", "title", "name", "path", "url", "id", "owner", "repo", "body", "prompt"];

type Json = Record<string, unknown>;

function asObject(value: unknown): Json | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Json) : undefined;
}

function nonBlank(value: unknown): value is string {
  return typeof value === "string" && value.trim() !== "";
}

export function summarizeInput(input: unknown): string {
  const object = asObject(input);
  if (!object) return "";
  for (const key of INPUT_KEYS) {
    const value = object[key];
    if (nonBlank(value)) return cut(value.replace(/\s+/g, " ").trim(), 77, 80);
  }
  const pieces: string[] = [];
  for (const [key, value] of Object.entries(object)) {
    const text = typeof value === "string" ? value : (JSON.stringify(value) ?? String(value));
    pieces.push(`${key}=${cut(text, 21, 24)}`);
    if (pieces.join(", ").length > 80) break;
  }
  return cut(pieces.join(", "), 77, 80);
}

const TEXT_KEYS = ["summary", "result", "message", "text", "title", "name", "url", "id"];
const LIST_KEYS = ["results", "items", "rows", "assets", "messages", "threads", "files", "builds", "versions", "screenshots", "calls", "jobs", "spans", "data"];
const NESTED_KEYS = ["data", "result", "response", "payload", "body"];
const COUNT_KEYS = ["count", "total", "total_items", "totalItems", "length", "size"];
const ITEM_TITLE_KEYS = ["title", "name", "summary", "message", "text", "url", "id"];

function label(key: unknown): string {
  const text = typeof key === "string" ? key.replace(/[_-]+/g, " ").trim().toLowerCase() : "";
  return text === "" || text === "data" ? "items" : text;
}

export function summarizeOutput(value: unknown, depth = 0): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return ellipsize(value);
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  if (Array.isArray(value)) return listSummary(value, "items", depth);
  const object = asObject(value);
  if (!object || depth > 3) return "";
  if (Array.isArray(object.content)) {
    const part = object.content.find((p) => asObject(p)?.type === "text" && nonBlank(asObject(p)?.text));
    if (part) return ellipsize((part as { text: string }).text);
  }
  for (const key of TEXT_KEYS) if (nonBlank(object[key])) return ellipsize(object[key] as string);
  for (const key of LIST_KEYS) if (Array.isArray(object[key])) return listSummary(object[key] as unknown[], label(key), depth);
  for (const key of NESTED_KEYS) {
    if (!asObject(object[key])) continue;
    const nested = summarizeOutput(object[key], depth + 1);
    if (nested !== "") return nested;
  }
  for (const key of COUNT_KEYS) {
    const count = object[key];
    if (typeof count === "number" && Number.isFinite(count)) return `${count} ${typeof object.type === "string" ? label(object.type) : "items"}`;
  }
  const keys = Object.keys(object).filter((k) => object[k] !== undefined && typeof object[k] !== "function");
  return keys.length === 0 ? "" : ellipsize(`${keys.length} fields · ${keys.slice(0, 3).join(", ")}`);
}

function itemTitle(item: unknown): string {
  const object = asObject(item);
  if (!object) return "";
  const key = ITEM_TITLE_KEYS.find((k) => nonBlank(object[k]));
  return key === undefined ? "" : ellipsize(object[key] as string, 48);
}

function listSummary(list: readonly unknown[], name: string, depth: number): string {
  if (list.length === 0) return "";
  let found = "";
  for (const item of list) {
    found = itemTitle(item) || (depth < 2 ? summarizeOutput(item, depth + 1) : "");
    if (found !== "") break;
  }
  return ellipsize(`${list.length} ${name}${found ? ` · ${found}` : ""}`);
}
