import { useState } from "react";
import { getServerUrl } from "../api/session";
import type { Integration } from "../api/integrations";
import { Glyph, hasGlyph } from "../ui/glyphs/glyphs";

const ABSOLUTE = /^(?:https?:)?\/\//i;

function logoAddress(logoUrl: unknown): string | null {
  if (typeof logoUrl !== "string" || logoUrl === "") return null;
  return ABSOLUTE.test(logoUrl) ? logoUrl : getServerUrl() + logoUrl;
}

function providerColor(color: unknown): string {
  if (typeof color !== "string" || color === "") return "var(--accent)";
  return color.startsWith("#") ? color : `#${color}`;
}

function monogram(name: unknown): string {
  const match = /[A-Za-z0-9]/.exec(typeof name === "string" ? name : "");
  return match ? match[0].toUpperCase() : "?";
}

interface ProviderGlyphProps {
  integration: Integration;
  size: number;
  glyphScale?: number;
}

// A provider's square mark: its logo, else its glyph, else its monogram.
export function ProviderGlyph({ integration, size, glyphScale = 0.48 }: ProviderGlyphProps) {
  const logo = logoAddress(integration.logoUrl);
  const [logoFailed, setLogoFailed] = useState(false);
  const square = { width: size, height: size, borderRadius: size * 0.22 };

  if (logo !== null && !logoFailed) {
    const background = typeof integration.logoBackground === "string" ? integration.logoBackground : "#ffffff";
    return (
      <span className="provider-glyph" style={{ ...square, background }} aria-hidden="true">
        <img src={logo} alt="" width={size} height={size} onError={() => setLogoFailed(true)} />
      </span>
    );
  }
  const icon = typeof integration.icon === "string" ? integration.icon : null;
  return (
    <span className="provider-glyph" style={{ ...square, background: providerColor(integration.color), color: "#fff" }} aria-hidden="true">
      {hasGlyph(icon) ? (
        <Glyph name={icon} size={Math.round(size * glyphScale)} />
      ) : (
        <span className="provider-glyph-monogram" style={{ fontSize: size * 0.42 }}>
          {monogram(integration.name)}
        </span>
      )}
    </span>
  );
}
