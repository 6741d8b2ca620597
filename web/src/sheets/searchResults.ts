// What the search answers and how the panel orders it: groups by kind, in a
// fixed order, keeping the service's order inside each group.

export type SearchKind = "scene" | "asset" | "job" | "message";

export interface SearchResult {
  id: string;
  kind: SearchKind;
  title: string;
  subtitle?: string;
  tint?: string;
  icon_name?: string;
  navigate?: { worldSlug: string; sceneSlug: string; param?: { name: string; value: string } };
}

export const SEARCH_KINDS: readonly { kind: SearchKind; label: string; glyph: string; color: string }[] = [
  { kind: "scene", label: "Scenes", glyph: "rectangle.stack", color: "a78bfa" },
  { kind: "asset", label: "Assets", glyph: "circle.grid.2x2", color: "60a5fa" },
  { kind: "job", label: "Jobs", glyph: "play.circle", color: "4ade80" },
  { kind: "message", label: "Messages", glyph: "text.bubble", color: "94a3b8" },
];

export interface SearchGroup {
  kind: SearchKind;
  label: string;
  // Each entry with its position in the flat order, which the selection counts in.
  entries: { result: SearchResult; index: number }[];
}

// Entries of a kind the panel does not know are left out rather than shown
// under a wrong heading.
export function groupResults(results: readonly SearchResult[]): SearchGroup[] {
  const groups: SearchGroup[] = [];
  let index = 0;
  for (const { kind, label } of SEARCH_KINDS) {
    const entries = results.filter((r) => r.kind === kind).map((result) => ({ result, index: index++ }));
    if (entries.length > 0) groups.push({ kind, label, entries });
  }
  return groups;
}

export function flatOrder(groups: readonly SearchGroup[]): SearchResult[] {
  return groups.flatMap((g) => g.entries.map((e) => e.result));
}

export function kindStyle(kind: SearchKind) {
  return SEARCH_KINDS.find((k) => k.kind === kind)!;
}

// "Scenes" → "Scene": the kind's name beside each entry.
export function kindName(kind: SearchKind): string {
  return kindStyle(kind).label.slice(0, -1);
}

// Arrow keys move within the list and stop at its ends.
export function moveSelection(selected: number, count: number, step: 1 | -1): number {
  if (count === 0) return 0;
  return Math.min(count - 1, Math.max(0, selected + step));
}
