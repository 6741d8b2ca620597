import { useCallback, useEffect, useState } from "react";

// The sidebar as a drawer in narrow windows: it gets out of the way as soon
// as the user has picked somewhere to go.
export function useDrawer(worldSlug: string | null, sceneSlug: string | null) {
  const [open, setOpen] = useState(false);
  const show = useCallback(() => setOpen(true), []);
  const close = useCallback(() => setOpen(false), []);

  useEffect(() => setOpen(false), [worldSlug, sceneSlug]);

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") setOpen(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open]);

  return { open, show, close };
}
