import { useEffect } from "react";
import { readQueryParam, setQueryParam, setQueryParams } from "../view/viewState";

export function closeSearch(): void {
  setQueryParams({ search: null, q: null });
}

// Cmd+K or Ctrl+K anywhere toggles the search sheet through the address.
export function useSearchShortcut(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== "k" || !(event.metaKey || event.ctrlKey)) return;
      event.preventDefault();
      if (readQueryParam("search")) closeSearch();
      else setQueryParam("search", "1");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
