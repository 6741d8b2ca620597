import { Glyph } from "../ui/glyphs/glyphs";
import type { Agent } from "./agentList";

const NO_COLOR = "8B949E";

export function AgentChip({ agent, size }: { agent: Agent | null; size: number }) {
  const raw = agent?.color || NO_COLOR;
  const color = raw.startsWith("#") ? raw : `#${raw}`;
  return (
    <span
      className="agent-chip"
      aria-hidden="true"
      style={{
        width: size,
        height: size,
        color,
        background: `color-mix(in srgb, ${color} 18%, transparent)`,
      }}
    >
      {agent && <Glyph name={agent.icon ?? null} size={Math.round(size * 0.55)} />}
    </span>
  );
}
