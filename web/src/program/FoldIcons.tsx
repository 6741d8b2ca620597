import { CallGlyph } from "../chat/parts/CallGlyph";
import { effectColor } from "../chat/parts/toolLook";
import { toolDisplayName } from "../chat/parts/toolNames";
import type { ToolCall } from "../chat/types";
import type { Step } from "./flattenProgram";

interface Group {
  name: string;
  count: number;
  icon?: string;
  title?: string;
  effect?: string;
}

type Item = { name: string; icon?: string; title?: string; effect?: string };

function groupsOf(items: readonly Item[]): Group[] {
  const groups = new Map<string, Group>();
  for (const item of items) {
    const group = groups.get(item.name) ?? { name: item.name, count: 0 };
    group.count++;
    group.icon ||= item.icon || undefined;
    group.title ||= item.title || undefined;
    group.effect ||= item.effect || undefined;
    groups.set(item.name, group);
  }
  return [...groups.values()];
}

// The strip of tools a finished program used, most first-seen first.
export function FoldIcons({ steps, live, max = 6 }: { steps: readonly Step[]; live: readonly ToolCall[]; max?: number }) {
  const groups = groupsOf(live.length > 0 ? live : steps);
  const shown = groups.slice(0, max);
  const rest = groups.slice(max).reduce((sum, group) => sum + group.count, 0);
  return (
    <span className="quenro-chat-fold-icons">
      {shown.map((group) => {
        const label = toolDisplayName(group.name, group.title);
        return (
          <span key={group.name} className="quenro-chat-fold-icon" title={label} style={{ color: effectColor(group.effect) }}>
            <CallGlyph call={{ id: group.name, name: group.name, input: {}, status: "completed", ...(group.icon ? { icon: group.icon } : {}) }} />
            {group.count > 1 && <span className="quenro-chat-fold-icon-count">×{group.count}</span>}
          </span>
        );
      })}
      {rest > 0 && <span className="quenro-chat-fold-icon-rest">+{rest} ops</span>}
    </span>
  );
}
