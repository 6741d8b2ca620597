import type { ReactNode } from "react";
import { formatCompactAge } from "../grid/formatCompactAge";
import type { Anchor, AnchorToggle } from "../scene/anchors";
import { Glyph } from "../ui/glyphs/glyphs";
import { ItemBadge } from "./ItemBadge";
import type { ListItem } from "./listItem";

interface SheetListProps {
  assetId: string;
  items: ListItem[];
  selection: readonly Anchor[];
  onToggleAnchor?: (entry: AnchorToggle) => void;
  onOpenItem?: (item: ListItem) => void;
}

function RowBody({ item, trailing }: { item: ListItem; trailing?: ReactNode }) {
  return (
    <>
      <span className="sheet-list-lead" aria-hidden="true">
        {item.icon ? <Glyph name={item.icon} size={14} /> : <span className={"sheet-list-dot" + (item.tone ? ` tone-${item.tone}` : "")} />}
      </span>
      <span className="sheet-list-text">
        <span className="sheet-list-line">
          {item.unread && <span className="sheet-list-unread" aria-label="Unread" role="img" />}
          <span className={"sheet-list-title" + (item.unread ? " unread" : "")}>{item.title}</span>
          {item.detail && <span className="sheet-list-detail">{formatCompactAge(item.detail)}</span>}
        </span>
        {(item.subtitle || item.badge) && (
          <span className="sheet-list-line sheet-list-sub">
            {item.subtitle && <span className="sheet-list-subtitle">{item.subtitle}</span>}
            {item.badge && <ItemBadge badge={item.badge} />}
          </span>
        )}
      </span>
      {trailing}
    </>
  );
}

// Every item of a list widget. With an anchor toggle a row makes the item
// context for a job; without one, an item with more to show opens in full.
export function SheetList({ assetId, items, selection, onToggleAnchor, onOpenItem }: SheetListProps) {
  const selected = new Set(selection.filter((a) => a.asset_id === assetId && a.anchor).map((a) => a.anchor));
  return (
    <ul className="sheet-list">
      {items.map((item, i) => {
        if (onToggleAnchor) {
          const on = selected.has(item.anchor);
          const entry: AnchorToggle = { asset_id: assetId, anchor: item.anchor };
          if (item.targetAssetId) entry.target_asset_id = item.targetAssetId;
          return (
            <li key={i} data-anchor={item.anchor}>
              <button type="button" className={"sheet-list-row" + (on ? " selected" : "")} aria-pressed={on} onClick={() => onToggleAnchor(entry)}>
                <RowBody item={item} trailing={on && <span className="sheet-list-check" aria-hidden="true">✓</span>} />
              </button>
            </li>
          );
        }
        const opens = onOpenItem && (item.details.length > 0 || (item.content ?? "") !== "");
        return (
          <li key={i} data-anchor={item.anchor}>
            {opens ? (
              <button type="button" className="sheet-list-row opens" onClick={() => onOpenItem(item)}>
                <RowBody item={item} trailing={<span className="sheet-list-chevron" aria-hidden="true">›</span>} />
              </button>
            ) : (
              <div className="sheet-list-row">
                <RowBody item={item} />
              </div>
            )}
          </li>
        );
      })}
    </ul>
  );
}
