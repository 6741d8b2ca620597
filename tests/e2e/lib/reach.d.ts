export function unreachableItems(selector: string): string[];
