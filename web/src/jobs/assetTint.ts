import { nameHash } from "./jobRecord";

const TILE_COLOURS = ["#34c759", "#0a84ff", "#bf5af2", "#ff9f0a", "#ffd60a", "#ff453a", "#30c7c4", "#ff375f", "#5e5ce6"];

// The asset's own colour when it is a hex colour, else one picked by its name.
export function assetTint(asset: { id: string; name?: unknown; type?: unknown; color?: unknown }): string {
  if (typeof asset.color === "string" && /^#?[0-9a-f]{3,8}$/i.test(asset.color)) {
    return asset.color.startsWith("#") ? asset.color : `#${asset.color}`;
  }
  const key = [asset.name, asset.type, asset.id].find((v): v is string => typeof v === "string" && v !== "") ?? "";
  return TILE_COLOURS[nameHash(key) % TILE_COLOURS.length]!;
}
