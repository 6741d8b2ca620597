export function unreachableItems(selector: string): string[];
export function scrollTileUnderComposer(assetId: string): { slot: number; composer: number };
export function tilesOverComposer(): { checked: number; over: string[] };
