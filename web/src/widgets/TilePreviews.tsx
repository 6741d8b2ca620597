// The pieces of widget data a tile shows, cut to what fits its size.
import { useLayoutEffect, useRef } from "react";
import { formatCompactAge } from "../grid/formatCompactAge";
import { cutText } from "../grid/tileText";
import type { Anchor } from "../scene/anchors";
import { Glyph } from "../ui/glyphs/glyphs";
import { tableRowAnchor } from "./anchors";
import { ItemBadge } from "./ItemBadge";
import type { ListItem } from "./listItem";
import type { ImageData, RecordData, StatData, TableData } from "./widgetData";
import { WidgetMarkdown } from "./WidgetMarkdown";

function AnchorChip({ anchor }: { anchor: Anchor }) {
  return <span className="wt-anchor-chip">{anchor.name || "✓"}</span>;
}

const anchorFor = (anchors: readonly Anchor[], anchor: string) => anchors.find((a) => a.anchor === anchor);

export function TileImage({ image, compact }: { image: ImageData; compact?: boolean }) {
  return (
    <img
      className={"wt-image" + (compact ? " compact" : "")}
      src={image.url}
      alt={image.alt ?? image.title ?? "Image preview"}
      loading="eager"
      draggable={false}
    />
  );
}

// The tile itself is the button that opens the asset, and a control inside a
// button reaches no one using assistive technology: links show as text here
// and work in the sheet.
export function TileMarkdown({ text, limit, form }: { text: string; limit: number; form?: "compact" | "large" }) {
  const host = useRef<HTMLDivElement>(null);
  const shown = cutText(text, limit);
  useLayoutEffect(() => {
    for (const link of host.current?.querySelectorAll("a") ?? []) {
      const label = document.createElement("span");
      label.className = "markdown-link";
      label.append(...link.childNodes);
      link.replaceWith(label);
    }
  }, [shown]);
  return (
    <div ref={host} className="wt-markdown-host">
      <WidgetMarkdown text={shown} className={"wt-markdown" + (form ? ` ${form}` : "")} />
    </div>
  );
}

interface TileTableProps {
  table: TableData;
  rows: number;
  columns: number;
  anchors: readonly Anchor[];
  large?: boolean;
}

export function TileTable({ table, rows, columns, anchors, large }: TileTableProps) {
  const shown = table.rows.slice(0, rows);
  const more = table.totalRows - shown.length;
  return (
    <div className={"wt-table" + (large ? " large" : "")}>
      <div className="wt-table-row wt-table-head">
        {table.headers.slice(0, columns).map((h, i) => (
          <span key={i} className="wt-table-cell" title={h}>
            {h}
          </span>
        ))}
      </div>
      {shown.map((row, i) => {
        const anchorText = tableRowAnchor(table.rowIds, i);
        const anchor = anchorFor(anchors, anchorText);
        return (
          <div
            key={i}
            className={"wt-table-row" + (anchor ? " anchored" : "")}
            data-anchor={anchorText}
            data-target-asset-id={table.rowTargets?.[i]}
          >
            {anchor && <AnchorChip anchor={anchor} />}
            {row.slice(0, columns).map((cell, c) => (
              <span key={c} className="wt-table-cell" title={cell}>
                {cell}
              </span>
            ))}
          </div>
        );
      })}
      {more > 0 && <span className="wt-more">+{more} more</span>}
    </div>
  );
}

export function TileRecord({ record, pairs, large }: { record: RecordData; pairs: number; large?: boolean }) {
  const footer = record.footer?.find((f) => f.emphasized) ?? record.footer?.[0];
  return (
    <dl className={"wt-record" + (large ? " large" : "")}>
      {record.pairs.slice(0, pairs).map((pair, i) => (
        <div key={i} className="wt-record-pair">
          <dt>{pair.key}</dt>
          <dd>{pair.value}</dd>
        </div>
      ))}
      {footer && (
        <div className={"wt-record-pair wt-record-footer" + (footer.emphasized ? " emphasized" : "")}>
          <dt>{footer.label}</dt>
          <dd>{footer.value}</dd>
        </div>
      )}
    </dl>
  );
}

// A detail that reads as prose rather than a time: not a date and long.
const isProse = (detail: string) => Number.isNaN(Date.parse(detail)) && detail.length > 24;

export function TileList({ items, rows, anchors, large }: { items: ListItem[]; rows: number; anchors: readonly Anchor[]; large?: boolean }) {
  return (
    <ul className={"wt-list" + (large ? " wt-list-large" : "")}>
      {items.slice(0, rows).map((item, i) => {
        const anchor = anchorFor(anchors, item.anchor);
        const prose = item.detail !== undefined && isProse(item.detail);
        return (
          <li
            key={i}
            className={"wt-list-item" + (item.unread ? " unread" : "") + (anchor ? " anchored" : "")}
            data-anchor={item.anchor}
            data-target-asset-id={item.targetAssetId}
          >
            <span className="wt-list-line">
              {anchor ? (
                <AnchorChip anchor={anchor} />
              ) : item.icon ? (
                <Glyph name={item.icon} size={12} className="wt-list-icon" />
              ) : (
                <span className={"wt-list-dot" + (item.tone ? ` tone-${item.tone}` : "")} aria-hidden="true" />
              )}
              {item.unread && <span className="wt-list-unread" aria-hidden="true" />}
              <span className="wt-list-title">{item.title}</span>
              {item.detail && !prose && <span className="wt-list-detail">{formatCompactAge(item.detail)}</span>}
            </span>
            {large && prose && <span className="wt-list-prose">{item.detail}</span>}
            {large && (item.subtitle || item.badge) && (
              <span className="wt-list-sub">
                {item.subtitle && <span className="wt-list-subtitle">{item.subtitle}</span>}
                {item.badge && <ItemBadge badge={item.badge} />}
              </span>
            )}
            {large && item.content && (
              <div className="wt-list-content">
                <TileMarkdown text={item.content} limit={Infinity} />
              </div>
            )}
          </li>
        );
      })}
    </ul>
  );
}

export function TileStat({ stat }: { stat: StatData }) {
  return (
    <div className="wt-stat">
      <span className="wt-stat-primary">{stat.primary}</span>
      {stat.secondary !== undefined && <span className="wt-stat-secondary">{stat.secondary}</span>}
    </div>
  );
}
