import { useEffect, type ReactNode } from "react";
import { useBottomSheet } from "../ui/useBottomSheet";

interface SheetProps {
  title: string;
  detents: readonly number[];
  initial: number;
  onClose: () => void;
  children?: ReactNode;
}

// The common sheet form: a backdrop, a grip with detents, Escape to close and
// no page scrolling behind it. The sheets of the world fill it in later.
export function Sheet({ title, detents, initial, onClose, children }: SheetProps) {
  const { height, transition, gripProps } = useBottomSheet({ detents, initial, onClose });

  useEffect(() => {
    document.body.classList.add("sheet-open");
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      document.body.classList.remove("sheet-open");
      window.removeEventListener("keydown", onKey);
    };
  }, [onClose]);

  return (
    <>
      <div className="sheet-backdrop" onClick={onClose} />
      <section className="sheet" role="dialog" aria-label={title} style={{ height, transition }}>
        <div className="sheet-grip" {...gripProps}>
          <span className="sheet-grip-bar" />
        </div>
        <h2 className="sheet-title">{title}</h2>
        {children}
      </section>
    </>
  );
}

export const SHEET_DETENTS = {
  search: { detents: [0.45, 0.7, 0.92], initial: 0.55 },
  create: { detents: [0.45, 0.7], initial: 0.45 },
  members: { detents: [0.5, 0.8, 0.97], initial: 0.8 },
  usage: { detents: [0.5, 0.8, 0.97], initial: 0.8 },
  settings: { detents: [0.5, 0.8, 0.97], initial: 0.97 },
} as const;
