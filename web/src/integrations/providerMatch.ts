import type { BrowseItem, Integration } from "../api/integrations";

// Which tiles the grid shows for a search, and how.

export const CATALOG_PREVIEW = 60;
export const DIM_FROM_CONNECTED = 5;

export function matchesSearch(entry: Integration, search: string): boolean {
  const q = search.trim().toLowerCase();
  if (q === "") return true;
  const names = [entry.name, entry.id, ...(entry.assetTypes ?? []).map((t) => t.name)];
  return names.some((n) => typeof n === "string" && n.toLowerCase().includes(q));
}

export interface GridEntries {
  integrations: Integration[];
  catalog: Integration[];
  // The catalogue's count as shown: "60+" for the preview, the exact number while searching.
  catalogCount: string;
}

export function gridEntries(integrations: readonly Integration[], catalog: readonly Integration[], search: string): GridEntries {
  const searching = search.trim() !== "";
  const matchingCatalog = catalog.filter((c) => matchesSearch(c, search));
  const shownCatalog = searching ? matchingCatalog : matchingCatalog.slice(0, CATALOG_PREVIEW);
  return {
    integrations: integrations.filter((i) => matchesSearch(i, search)),
    catalog: shownCatalog,
    catalogCount: searching ? String(shownCatalog.length) : `${shownCatalog.length}+`,
  };
}

// Once enough is connected, what still needs an account steps back.
export function isDimmed(entry: Integration, connectedCount: number): boolean {
  return connectedCount >= DIM_FROM_CONNECTED && !!entry.requiresConnection && !entry.connected;
}

export function filterItems(items: readonly BrowseItem[], filter: string): BrowseItem[] {
  const q = filter.trim().toLowerCase();
  if (q === "") return [...items];
  return items.filter((i) => [i.name, i.description].some((t) => typeof t === "string" && t.toLowerCase().includes(q)));
}
