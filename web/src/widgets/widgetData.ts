import { readListItem, type ListItem } from "./listItem";
import { asObject, finiteNumber, isObject, nonEmptyText, text, textForm, type JsonObject } from "./values";

// Readers of an asset's `widget_data`: each answers its normalised kind, or
// undefined when the data is not of that kind.

export interface DocumentData {
  content: string;
  title?: string;
  wordCount?: number;
  readingMinutes?: number;
}

export function readDocument(data: unknown): DocumentData | undefined {
  const d = asObject(data);
  const content = nonEmptyText(d.content);
  if (d.type !== "document" || content === undefined) return undefined;
  return { content, title: text(d.title), wordCount: finiteNumber(d.word_count), readingMinutes: finiteNumber(d.reading_time_minutes) };
}

export interface ImageData {
  url: string;
  title?: string;
  alt?: string;
}

export function readImage(data: unknown): ImageData | undefined {
  const d = asObject(data);
  const url = nonEmptyText(d.url);
  if (d.type !== "image" || url === undefined) return undefined;
  return { url, title: text(d.title), alt: text(d.alt) };
}

export interface TableData {
  headers: string[];
  rows: string[][];
  totalRows: number;
  title?: string;
  rowIds?: (string | undefined)[];
  rowTargets?: (string | undefined)[];
}

function tableRow(row: unknown, headers: string[]): string[] {
  if (Array.isArray(row)) return row.map(textForm);
  if (isObject(row)) return headers.map((h) => textForm(row[h]));
  return [textForm(row)];
}

export function readTable(data: unknown): TableData | undefined {
  const d = asObject(data);
  const headers = Array.isArray(d.headers) ? d.headers.map(textForm) : [];
  const rawRows = Array.isArray(d.rows) ? d.rows : [];
  if (d.type !== "table" || (headers.length === 0 && rawRows.length === 0)) return undefined;
  const rows = rawRows.map((row) => tableRow(row, headers));
  const targets = Array.isArray(d.row_target_asset_ids) ? d.row_target_asset_ids : d.rowTargetAssetIds;
  return {
    headers,
    rows,
    totalRows: finiteNumber(d.total_rows) ?? rows.length,
    title: text(d.title),
    rowIds: Array.isArray(d.row_ids)
      ? d.row_ids.map((id) => (typeof id === "string" || typeof id === "number" ? String(id) : undefined))
      : undefined,
    rowTargets: Array.isArray(targets) ? targets.map(nonEmptyText) : undefined,
  };
}

export interface RecordData {
  pairs: { key: string; value: string }[];
  footer?: { label: string; value: string; emphasized: boolean }[];
}

export function readRecord(data: unknown): RecordData | undefined {
  const d = asObject(data);
  if (d.type !== "record" && d.type !== "key_value") return undefined;
  const entries = Array.isArray(d.pairs) ? d.pairs.filter((p): p is JsonObject => isObject(p) && typeof p.key === "string") : [];
  if (entries.length === 0) return undefined;
  const footer = Array.isArray(d.footer)
    ? d.footer
        .filter((f): f is JsonObject => isObject(f) && typeof f.label === "string")
        .map((f) => ({ label: f.label as string, value: textForm(f.value), emphasized: f.emphasized === true }))
    : [];
  return {
    pairs: entries.map((p) => ({ key: p.key as string, value: textForm(p.value) })),
    footer: footer.length > 0 ? footer : undefined,
  };
}

// A list's items, or the rows of any widget data that has a list of rows.
export function readListRows(data: unknown): ListItem[] {
  const d = asObject(data);
  const entries = d.type === "list" && Array.isArray(d.items) ? d.items : Array.isArray(d.rows) ? d.rows : [];
  return entries.map(readListItem);
}

export interface StatData {
  primary: string;
  secondary?: string;
}

const present = (value: unknown) => value !== undefined && value !== null;
const optionalText = (value: unknown) => (present(value) ? textForm(value) : undefined);

// A metric: its value large, its label under it.
export function readMetric(data: unknown): StatData {
  const d = asObject(data);
  return { primary: present(d.value) ? textForm(d.value) : "—", secondary: optionalText(d.label) };
}

export function readStatus(data: unknown): StatData {
  const d = asObject(data);
  const primary = [d.label, d.status].find(present);
  return { primary: primary === undefined ? "—" : textForm(primary), secondary: optionalText(d.detail) };
}

export function readStat(data: unknown): StatData | undefined {
  const d = asObject(data);
  if (d.type === "metric") return readMetric(d);
  if (d.type === "status") return readStatus(d);
  return "value" in d ? readMetric(d) : undefined;
}

export function hasNativeContent(data: unknown): boolean {
  return (
    readRecord(data) !== undefined ||
    readTable(data) !== undefined ||
    readDocument(data) !== undefined ||
    readStat(data) !== undefined ||
    readListRows(data).length > 0
  );
}

export interface WidgetBadge {
  text: string;
  small?: string;
  color?: string;
}

export function readBadge(data: unknown): WidgetBadge | undefined {
  const badge = asObject(asObject(data).badge);
  if (!present(badge.text)) return undefined;
  return { text: textForm(badge.text), small: optionalText(badge.text_small), color: text(badge.color) };
}
