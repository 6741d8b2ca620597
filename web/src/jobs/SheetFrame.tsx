import { useEffect, type ReactNode } from "react";
import { useBottomSheet } from "../ui/useBottomSheet";

interface SheetFrameProps {
  label: string;
  detents: readonly number[];
  initial: number;
  onClose: () => void;
  // The history sheet stays on Escape; the others close.
  closeOnEscape?: boolean;
  className?: string;
  children: (grip: ReactNode) => ReactNode;
}

// The common bottom sheet of the scene's job views: backdrop, grip with
// detents and no page scrolling behind it. The caller places the grip in its
// own header.
export function SheetFrame({ label, detents, initial, onClose, closeOnEscape = true, className, children }: SheetFrameProps) {
  const { height, transition, gripProps } = useBottomSheet({ detents, initial, onClose });

  useEffect(() => {
    document.body.classList.add("sheet-open");
    const onKey = (e: KeyboardEvent) => {
      if (closeOnEscape && e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      document.body.classList.remove("sheet-open");
      window.removeEventListener("keydown", onKey);
    };
  }, [onClose, closeOnEscape]);

  const grip = (
    <div className="sheet-grip" {...gripProps}>
      <span className="sheet-grip-bar" />
    </div>
  );
  return (
    <>
      <div className="sheet-backdrop" onClick={onClose} />
      <section className={"sheet jobs-sheet " + (className ?? "")} role="dialog" aria-label={label} style={{ height, transition }}>
        {children(grip)}
      </section>
    </>
  );
}
