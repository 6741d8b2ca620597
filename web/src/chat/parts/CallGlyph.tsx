import { Glyph, hasGlyph } from "../../ui/glyphs/glyphs";
import type { ToolCall } from "../types";
import { isUnnamed, monogram } from "./toolNames";

// A call without a name has no letters to show: a plain tool mark stands in.
const UNNAMED_GLYPH = "wrench.and.screwdriver";

export function CallGlyph({ call }: { call: ToolCall }) {
  const icon = hasGlyph(call.icon) ? call.icon : isUnnamed(call.name) ? UNNAMED_GLYPH : undefined;
  if (icon !== undefined) {
    return (
      <span className="quenro-chat-op-glyph">
        <Glyph name={icon} size={14} />
      </span>
    );
  }
  return (
    <span className="quenro-chat-op-glyph quenro-chat-op-mono" aria-hidden="true">
      {monogram(call.name)}
    </span>
  );
}
