// Anchor texts name a part of a widget as context for a job. The whole
// widget has none; a part inside a web widget is whatever its frame reports.

export function listItemAnchor(entry: Record<string, unknown>, index: number): string {
  const id = entry.id;
  if (typeof id === "string" && id !== "") return `item[${id}]`;
  const key = entry.key;
  if (typeof key === "string" && key !== "") return `item[${key}]`;
  return `row[${index}]`;
}

export function tableRowAnchor(rowIds: readonly (string | undefined)[] | undefined, index: number): string {
  return `row[${rowIds?.[index] ?? `row-${index}`}]`;
}
