import { Glyph } from "../ui/glyphs/glyphs";
import type { SceneNode } from "../api/resources";

export function tintColor(tint: string | null | undefined): string | null {
  if (!tint) return null;
  return "#" + tint.replace(/^#/, "");
}

export function WorldBadge({ world }: { world: SceneNode | null }) {
  return (
    <span className="glyph-chip" style={{ background: tintColor(world?.tint) ?? "var(--accent)" }}>
      <Glyph name={world?.icon_name || "building.2"} size={16} />
    </span>
  );
}
