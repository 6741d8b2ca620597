import { useEffect, useState } from "react";

// From this width the job sheet docks as a panel on the right.
export const DOCK_QUERY = "(min-width: 1200px)";

export function useWideWindow(query = DOCK_QUERY): boolean {
  const [wide, setWide] = useState(() => window.matchMedia(query).matches);
  useEffect(() => {
    const list = window.matchMedia(query);
    const update = () => setWide(list.matches);
    update();
    list.addEventListener("change", update);
    return () => list.removeEventListener("change", update);
  }, [query]);
  return wide;
}
