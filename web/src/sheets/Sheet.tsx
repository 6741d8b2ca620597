import { useEffect, useRef, type ReactNode } from "react";
import { useBottomSheet } from "../ui/useBottomSheet";
import { useSheetOpen } from "./useSheetOpen";

interface SheetProps {
  // The dialog's accessible name; shown as a plain heading unless `header` is given.
  title: string;
  detents: readonly number[];
  initial: number;
  onClose: () => void;
  className?: string;
  header?: ReactNode;
  children?: ReactNode;
  // A sheet that must not vanish on a stray key (the history) turns this off.
  closeOnEscape?: boolean;
}

// The common sheet form: a backdrop, a grip with detents, Escape to close and
// no page scrolling behind it. Owners mount it only while it is open, so
// every opening starts afresh.
export function Sheet({ title, detents, initial, onClose, className, header, children, closeOnEscape = true }: SheetProps) {
  const { height, transition, gripProps } = useBottomSheet({ detents, initial, onClose });
  const dialog = useRef<HTMLElement>(null);

  useSheetOpen(() => {
    if (closeOnEscape) onClose();
  });

  // A modal takes the focus unless a field inside has already claimed it.
  useEffect(() => {
    const element = dialog.current;
    if (element && !element.contains(document.activeElement)) element.focus({ preventScroll: true });
  }, []);

  return (
    <>
      <div className="sheet-backdrop open" onClick={onClose} />
      <section
        ref={dialog}
        className={"sheet open" + (className ? ` ${className}` : "")}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        style={{ height, transition }}
      >
        <div className="sheet-grip asset-sheet-grip-area" {...gripProps}>
          <span className="sheet-grip-bar asset-sheet-grip" />
        </div>
        {header !== undefined ? header : <h2 className="sheet-title">{title}</h2>}
        {children}
      </section>
    </>
  );
}

// The header of the settings-style sheets: title in the middle, "Done" at the right.
export function SettingsHead({ title, onDone, doneLabel = "Done", busy = false }: {
  title: string;
  onDone: () => void;
  doneLabel?: string;
  busy?: boolean;
}) {
  return (
    <header className="settings-head">
      <span />
      <h2 className="settings-head-title">{title}</h2>
      <button type="button" className="settings-done focus-ring" onClick={onDone} disabled={busy}>
        {doneLabel}
      </button>
    </header>
  );
}

export const SHEET_DETENTS = {
  search: { detents: [0.45, 0.7, 0.92], initial: 0.55 },
  create: { detents: [0.45, 0.7], initial: 0.45 },
  members: { detents: [0.5, 0.8, 0.97], initial: 0.8 },
  usage: { detents: [0.5, 0.8, 0.97], initial: 0.8 },
  settings: { detents: [0.5, 0.8, 0.97], initial: 0.97 },
  addAssets: { detents: [0.5, 0.8, 0.97], initial: 0.97 },
} as const;
