import { useRef, useState } from "react";
import { useInsideViewport } from "../ui/useInsideViewport";
import type { Agent, AgentList } from "./agentList";
import { AgentChip } from "./AgentChip";
import { ComposerIcon } from "./icons";

interface AgentPickerProps {
  list: AgentList;
  chosenId: string;
  answered: boolean;
  onPick: (id: string) => void;
}

interface Item {
  agent: Agent;
  label: string;
  description?: string;
}

function MenuItem({ item, active, onPick }: { item: Item; active: boolean; onPick: (id: string) => void }) {
  return (
    <button type="button" role="menuitemradio" aria-checked={active} className={`model-menu-item${active ? " active" : ""}`} onClick={() => onPick(item.agent.id)}>
      <AgentChip agent={item.agent} size={22} />
      <span className="model-menu-text">
        <span className="model-menu-label">{item.label}</span>
        {item.description && <span className="model-slot-for">{item.description}</span>}
        {item.label !== item.agent.display_name && <span className="model-slot-engine">{item.agent.display_name}</span>}
      </span>
      {item.agent.cost_tier && <span className="model-provider">{item.agent.cost_tier}</span>}
    </button>
  );
}

export function AgentPicker({ list, chosenId, answered, onPick }: AgentPickerProps) {
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  useInsideViewport(menu, open && list.agents.length > 0);
  const chosen = list.agents.find((a) => a.id === chosenId) ?? null;
  const pick = (id: string) => {
    onPick(id);
    setOpen(false);
  };
  const recommended: Item[] = list.recommended.map((slot) => ({ agent: slot.agent, label: slot.label || slot.agent.display_name, description: slot.description }));
  const others: Item[] = list.others.map((agent) => ({ agent, label: agent.display_name }));
  return (
    <div className="model-picker-wrap">
      <button
        type="button"
        className="model-picker"
        disabled={!answered}
        aria-haspopup="menu"
        aria-expanded={open && list.agents.length > 0}
        aria-label={`Agent: ${chosen?.display_name ?? "Auto"}`}
        onClick={() => setOpen((o) => !o)}
      >
        <AgentChip agent={chosen} size={18} />
        <span className="model-picker-name">{chosen?.display_name ?? "Auto"}</span>
        <ComposerIcon name="chevron" size={14} />
      </button>
      {open && list.agents.length > 0 && (
        <div ref={menu} className="model-menu" role="menu" aria-label="Agents" onMouseLeave={() => setOpen(false)}>
          {recommended.length > 0 && (
            <div role="group" aria-label="Recommended">
              <div className="model-menu-heading" aria-hidden="true">
                Recommended
              </div>
              {recommended.map((item) => (
                <MenuItem key={`r-${item.agent.id}-${item.label}`} item={item} active={item.agent.id === chosenId} onPick={pick} />
              ))}
            </div>
          )}
          {others.length > 0 && (
            <div role="group" aria-label={recommended.length > 0 ? "More models" : "Agents"}>
              {recommended.length > 0 && (
                <div className="model-menu-heading" aria-hidden="true">
                  More models
                </div>
              )}
              {others.map((item) => (
                <MenuItem key={`o-${item.agent.id}`} item={item} active={item.agent.id === chosenId} onPick={pick} />
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
