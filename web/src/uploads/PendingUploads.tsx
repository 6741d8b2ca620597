import { memo } from "react";
import type { PendingUpload } from "./pendingRows";
import { progressAria } from "./progressAria";
import { formatUploadSize } from "./uploadSize";
import "./uploads.css";

interface PendingUploadsProps {
  rows: PendingUpload[];
  onDismiss: (id: string) => void;
}

const Row = memo(function Row({ row, onDismiss }: { row: PendingUpload; onDismiss: (id: string) => void }) {
  const percent = Math.round(row.progress * 100);
  return (
    <li className={`quenro-pending-row${row.error ? " failed" : ""}`}>
      <span className="quenro-pending-name" title={row.name}>
        {row.name}
      </span>
      <span className="quenro-pending-size">{formatUploadSize(row.size)}</span>
      {row.error ? (
        <>
          <span className="quenro-pending-error" title={row.error}>
            {row.error}
          </span>
          <button type="button" className="quenro-pending-dismiss" aria-label="Dismiss" onClick={() => onDismiss(row.id)}>
            ×
          </button>
        </>
      ) : (
        <>
          <span className="quenro-pending-pct">{percent}%</span>
          <span className="quenro-pending-progress" {...progressAria(row.name, percent)}>
            <span className="quenro-pending-bar" style={{ width: `${percent}%` }} />
          </span>
        </>
      )}
    </li>
  );
});

export function PendingUploads({ rows, onDismiss }: PendingUploadsProps) {
  if (rows.length === 0) return null;
  return (
    <ul className="quenro-pending" aria-label="Uploads">
      {rows.map((row) => (
        <Row key={row.id} row={row} onDismiss={onDismiss} />
      ))}
    </ul>
  );
}
