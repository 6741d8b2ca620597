import type { ReactNode } from "react";

// A button that shows only a glyph: its label is both the tooltip and the
// name a screen reader reads.
export function IconButton({ label, className, onClick, pressed, children }: {
  label: string;
  className: string;
  onClick: () => void;
  pressed?: boolean;
  children: ReactNode;
}) {
  return (
    <button type="button" className={className} title={label} aria-label={label} aria-pressed={pressed} onClick={onClick}>
      {children}
    </button>
  );
}
