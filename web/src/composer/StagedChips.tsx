import { memo } from "react";
import { progressAria } from "../uploads/progressAria";
import { formatFileSize } from "./composerFormat";
import type { StagedAttachment } from "./useStagedAttachments";

const Chip = memo(function Chip({ chip, onRemove }: { chip: StagedAttachment; onRemove: (id: number) => void }) {
  const percent = chip.progress === undefined ? undefined : Math.round(chip.progress * 100);
  return (
    <li className={`staged${chip.error ? " fail" : ""}`}>
      <span className="staged-clip" aria-hidden="true">
        📎
      </span>
      <span className="staged-name" title={chip.name}>
        {chip.name}
      </span>
      <span className="staged-size">{formatFileSize(chip.size)}</span>
      {chip.uploading && (
        <span className="staged-progress" {...progressAria(chip.name, percent)}>
          {percent === undefined ? "…" : `${percent}%`}
        </span>
      )}
      {chip.error && (
        <span className="staged-error" title={chip.error}>
          {chip.error}
        </span>
      )}
      <button type="button" className="staged-remove" aria-label="Remove attachment" onClick={() => onRemove(chip.id)}>
        ×
      </button>
    </li>
  );
});

export function StagedChips({ staged, onRemove }: { staged: StagedAttachment[]; onRemove: (id: number) => void }) {
  return (
    <ul className="composer-staged" aria-label="Attachments">
      {staged.map((chip) => (
        <Chip key={chip.id} chip={chip} onRemove={onRemove} />
      ))}
    </ul>
  );
}
