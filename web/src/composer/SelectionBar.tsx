import type { Anchor } from "../schedules/anchor";
import { assetDotColor, type DotSource } from "./composerFormat";

interface SelectionBarProps {
  selection: Anchor[];
  assetById: Record<string, (DotSource & { name?: string | null }) | undefined> | Map<string, DotSource>;
  onClearSelection?: () => void;
}

function lookup(assets: SelectionBarProps["assetById"], id: string): DotSource | undefined {
  return assets instanceof Map ? assets.get(id) : assets[id];
}

export function SelectionBar({ selection, assetById, onClearSelection }: SelectionBarProps) {
  const counts = new Map<string, number>();
  for (const entry of selection) counts.set(entry.asset_id, (counts.get(entry.asset_id) ?? 0) + 1);
  return (
    <div className="composer-selection">
      <span className="composer-selection-label">{selection.length} selected</span>
      {[...counts].map(([id, count]) => {
        const asset = lookup(assetById, id);
        return (
          <span key={id} className="composer-selection-chip">
            <span className="composer-selection-dot" style={{ background: assetDotColor(asset, id) }} />
            <span className="composer-selection-name">{asset?.name || id}</span>
            {count > 1 && <span className="composer-selection-count">×{count}</span>}
          </span>
        );
      })}
      {onClearSelection && (
        <button type="button" className="composer-selection-clear" aria-label="Clear selection" onClick={onClearSelection}>
          Clear
        </button>
      )}
    </div>
  );
}
