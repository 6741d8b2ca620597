import type { SceneAsset } from "../grid/asset";
import type { Anchor, AnchorToggle } from "../scene/anchors";
import type { ListItem } from "./listItem";
import { SheetList } from "./SheetList";
import { SheetTable } from "./SheetTable";
import { SheetWebFrame } from "./SheetWebFrame";
import { asObject, nonEmptyText, text } from "./values";
import { isWebWidget } from "./webWidget";
import { readListRows, readMetric, readStatus, readTable, type StatData } from "./widgetData";
import { WidgetMarkdown } from "./WidgetMarkdown";

interface WidgetDataViewProps {
  asset: SceneAsset;
  selection?: readonly Anchor[];
  onToggleAnchor?: (entry: AnchorToggle) => void;
  onOpenItem?: (item: ListItem) => void;
}

const NO_SELECTION: readonly Anchor[] = [];

function Stat({ stat, kind }: { stat: StatData; kind: string }) {
  return (
    <div className={`sheet-stat sheet-stat-${kind}`}>
      <span className="sheet-stat-primary">{stat.primary}</span>
      {stat.secondary !== undefined && <span className="sheet-stat-secondary">{stat.secondary}</span>}
    </div>
  );
}

// An asset's widget data in full, as the asset sheet shows it.
export function WidgetDataView({ asset, selection = NO_SELECTION, onToggleAnchor, onOpenItem }: WidgetDataViewProps) {
  const data = asObject(asset.widget_data);
  if (isWebWidget(asset)) return <SheetWebFrame asset={asset} />;
  const image = data.type === "image" ? nonEmptyText(data.url) : undefined;
  if (image !== undefined) {
    return (
      <figure className="sheet-image">
        <img src={image} alt={text(data.alt) ?? asset.name ?? ""} />
      </figure>
    );
  }
  if (data.type === "document" && typeof data.content === "string") {
    const subtitle = text(data.subtitle);
    return (
      <article className="sheet-document">
        {subtitle && <p className="sheet-document-meta">{subtitle}</p>}
        <WidgetMarkdown text={data.content} />
      </article>
    );
  }
  const table = readTable(data);
  if (table) return <SheetTable assetId={asset.id} table={table} selection={selection} onToggleAnchor={onToggleAnchor} />;
  if (data.type === "list" && Array.isArray(data.items)) {
    return (
      <SheetList assetId={asset.id} items={readListRows(data)} selection={selection} onToggleAnchor={onToggleAnchor} onOpenItem={onOpenItem} />
    );
  }
  if (data.type === "metric" || "value" in data) return <Stat stat={readMetric(data)} kind="metric" />;
  if (data.type === "status") return <Stat stat={readStatus(data)} kind="status" />;
  return asset.description ? <p className="sheet-description">{asset.description}</p> : <p className="muted sheet-empty">No data yet for this asset.</p>;
}
