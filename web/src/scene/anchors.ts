// The context selection: pieces of widgets, each named by a letter badge,
// that go with a new job or schedule.

import type { Anchor } from "../schedules/anchor";

export type { Anchor };

export type AnchorToggle = Omit<Anchor, "name"> & { name?: string };

// "A".."Z", then "AA", "AB", …: a bijective base-26 numeral.
export function defaultAnchorName(position: number): string {
  let n = Math.floor(position);
  let name = "";
  while (n >= 0) {
    name = String.fromCharCode(65 + (n % 26)) + name;
    n = Math.floor(n / 26) - 1;
  }
  return name;
}

export function sameAnchor(a: Pick<Anchor, "asset_id" | "anchor">, b: Pick<Anchor, "asset_id" | "anchor">): boolean {
  return a.asset_id === b.asset_id && (a.anchor ?? "") === (b.anchor ?? "");
}

// Removing an entry leaves the others' names alone, so the badges a user has
// already seen never change under them.
export function toggleAnchor(selection: readonly Anchor[], entry: AnchorToggle): Anchor[] {
  if (selection.some((a) => sameAnchor(a, entry))) return selection.filter((a) => !sameAnchor(a, entry));
  return [...selection, { ...entry, name: entry.name || defaultAnchorName(selection.length) }];
}

export function namedAnchors(selection: readonly Anchor[]): Anchor[] {
  return selection.map((a, i) => (a.name ? a : { ...a, name: defaultAnchorName(i) }));
}
