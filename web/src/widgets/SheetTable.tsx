import type { KeyboardEvent } from "react";
import type { Anchor, AnchorToggle } from "../scene/anchors";
import { tableRowAnchor } from "./anchors";
import type { TableData } from "./widgetData";

interface SheetTableProps {
  assetId: string;
  table: TableData;
  selection: readonly Anchor[];
  onToggleAnchor?: (entry: AnchorToggle) => void;
}

// Every header and row of a table; with an anchor toggle, a row click makes
// the row context for a job.
export function SheetTable({ assetId, table, selection, onToggleAnchor }: SheetTableProps) {
  const selected = new Set(selection.filter((a) => a.asset_id === assetId && a.anchor).map((a) => a.anchor));
  return (
    <div className="sheet-table-wrap">
      <table className="sheet-table">
        <thead>
          <tr>
            {table.headers.map((h, i) => (
              <th key={i} title={h}>
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {table.rows.map((row, i) => {
            const anchor = tableRowAnchor(table.rowIds, i);
            const toggle = onToggleAnchor && (() => onToggleAnchor({ asset_id: assetId, anchor }));
            const onKeyDown = (e: KeyboardEvent) => {
              if (toggle && (e.key === "Enter" || e.key === " ")) {
                e.preventDefault();
                toggle();
              }
            };
            return (
              <tr
                key={i}
                data-anchor={anchor}
                className={(selected.has(anchor) ? "selected" : "") + (toggle ? " toggles" : "")}
                aria-selected={toggle ? selected.has(anchor) : undefined}
                tabIndex={toggle ? 0 : undefined}
                onClick={toggle}
                onKeyDown={toggle ? onKeyDown : undefined}
              >
                {row.map((cell, c) => (
                  <td key={c} title={cell}>
                    {cell}
                  </td>
                ))}
              </tr>
            );
          })}
        </tbody>
      </table>
      {table.totalRows > table.rows.length && (
        <p className="sheet-table-footer">
          Showing {table.rows.length} of {table.totalRows} rows
        </p>
      )}
    </div>
  );
}
