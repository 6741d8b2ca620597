import type { ListItem } from "./listItem";
import { ItemBadge } from "./ItemBadge";
import { safeAddress } from "../grid/safeLink";
import { WidgetMarkdown } from "./WidgetMarkdown";

// One entry of a list widget in full: its badge, its detail pairs, its body
// and its link.
export function ItemDetail({ item }: { item: ListItem }) {
  const link = safeAddress(item.url);
  const content = item.content ?? "";
  const empty = !item.badge && item.details.length === 0 && content === "";
  return (
    <div className="item-detail">
      {item.badge && <ItemBadge badge={item.badge} />}
      {item.details.length > 0 && (
        <dl className="item-detail-pairs">
          {item.details.map((pair, i) => (
            <div key={i} className="item-detail-pair">
              <dt>{pair.key}</dt>
              <dd>{pair.value}</dd>
            </div>
          ))}
        </dl>
      )}
      {content !== "" && <WidgetMarkdown text={content} className="item-detail-content" />}
      {link && (
        <a className="item-detail-link" href={link} target="_blank" rel="noopener noreferrer">
          Open link ↗
        </a>
      )}
      {empty && <p className="muted">No additional detail.</p>}
    </div>
  );
}
