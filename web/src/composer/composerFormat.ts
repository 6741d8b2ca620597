// Small texts and colours the composer shows.

export function formatTimer(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  if (bytes < 1024 * 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  return `${(bytes / (1024 * 1024 * 1024)).toFixed(1)} GB`;
}

export const DOT_COLORS = ["#34c759", "#0a84ff", "#bf5af2", "#ff9f0a", "#ffd60a", "#ff453a", "#30c7c4", "#ff375f", "#5e5ce6"] as const;

export interface DotSource {
  name?: string | null;
  type?: string | null;
  id?: string | null;
  color?: string | null;
}

// The asset's own colour when it is one, else a colour that stays the same
// for the same asset across sessions.
export function assetDotColor(asset: DotSource | undefined, fallbackId: string): string {
  const own = asset?.color;
  if (typeof own === "string" && /^#?[0-9a-fA-F]{3,8}$/.test(own)) return own.startsWith("#") ? own : `#${own}`;
  const seed = asset?.name || asset?.type || asset?.id || fallbackId;
  let hash = 0;
  for (const character of seed) hash = (hash * 31 + character.charCodeAt(0)) % 4294967296;
  return DOT_COLORS[hash % DOT_COLORS.length]!;
}

export function screenRecordingName(startedAt: Date, type: string): string {
  const stamp = startedAt.toISOString().replace(/[:.]/g, "-").replace("Z", "");
  return `screen-${stamp}.${type.includes("mp4") ? "mp4" : "webm"}`;
}
