import { Glyph, hasGlyph } from "../../ui/glyphs/glyphs";
import type { ToolCall } from "../types";
import { monogram } from "./toolNames";

export function CallGlyph({ call }: { call: ToolCall }) {
  if (hasGlyph(call.icon)) {
    return (
      <span className="quenro-chat-op-glyph">
        <Glyph name={call.icon} size={14} />
      </span>
    );
  }
  return (
    <span className="quenro-chat-op-glyph quenro-chat-op-mono" aria-hidden="true">
      {monogram(call.name)}
    </span>
  );
}
