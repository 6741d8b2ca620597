import { GLYPH_MARKUP } from "./glyphTable";
import { FALLBACK_DRAWING } from "./drawings";

// One trailing variant is tried away, so "star.circle" or "bell.badge.plus"
// still find the base drawing.
const VARIANT_SUFFIX = /^\.(fill|circle\.fill|circle|slash|2\.fill|3\.fill|badge.*)$/;

export function glyphMarkup(name: string | null | undefined): string | null {
  if (!name) return null;
  const key = name.toLowerCase();
  const direct = GLYPH_MARKUP.get(key);
  if (direct !== undefined) return direct;
  const base = leftmostVariantStrip(key);
  return base === null ? null : (GLYPH_MARKUP.get(base) ?? null);
}

// The variant is the leftmost dot-to-end part that names one, so
// "bell.badge.plus" loses ".badge.plus" rather than ".plus".
function leftmostVariantStrip(key: string): string | null {
  for (let i = key.indexOf("."); i !== -1; i = key.indexOf(".", i + 1)) {
    if (VARIANT_SUFFIX.test(key.slice(i))) return key.slice(0, i);
  }
  return null;
}

export function hasGlyph(name: string | null | undefined): boolean {
  return glyphMarkup(name) !== null;
}

export function typeInitials(type: string | null | undefined): string {
  const provider = (type ?? "").split("/")[0];
  return provider === "" ? "?" : provider.slice(0, 2).toUpperCase();
}

interface GlyphProps {
  name: string | null | undefined;
  size?: number;
  className?: string;
}

export function GlyphSvg({ name, size = 16, className, decorative = true }: GlyphProps & { decorative?: boolean }) {
  return (
    <svg
      className={className}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden={decorative ? true : undefined}
      role={decorative ? undefined : "img"}
      aria-label={decorative ? undefined : (name ?? undefined)}
      dangerouslySetInnerHTML={{ __html: glyphMarkup(name) ?? FALLBACK_DRAWING }}
    />
  );
}

export function Glyph(props: GlyphProps) {
  return <GlyphSvg {...props} decorative />;
}
