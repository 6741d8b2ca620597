import type { SceneAsset } from "./asset";

const PALETTE = ["#34c759", "#0a84ff", "#bf5af2", "#ff9f0a", "#ffd60a", "#ff453a", "#30c7c4", "#ff375f", "#5e5ce6"];
const HEX = /^#?[0-9a-fA-F]{3,8}$/;

// The asset's own colour when it is one, else a stable pick from its name.
export function tileColor(asset: Pick<SceneAsset, "color" | "name" | "type" | "id">): string {
  const color = typeof asset.color === "string" ? asset.color : "";
  if (HEX.test(color)) return color.startsWith("#") ? color : `#${color}`;
  const seed = asset.name || asset.type || asset.id || "";
  let h = 0;
  for (let i = 0; i < seed.length; i++) h = (Math.imul(h, 31) + seed.charCodeAt(i)) >>> 0;
  return PALETTE[h % PALETTE.length]!;
}

// Only six-digit colours can be judged; anything else counts as bright.
export function isDarkColor(color: string): boolean {
  const match = /^#([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$/.exec(color);
  if (!match) return false;
  const [r, g, b] = match.slice(1).map((c) => parseInt(c, 16) / 255) as [number, number, number];
  return 0.2126 * r + 0.7152 * g + 0.0722 * b < 0.22;
}
