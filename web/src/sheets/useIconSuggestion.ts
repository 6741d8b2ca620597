import { useEffect } from "react";
import { suggestIcon, type CreateKind } from "../api/workspace";

const SUGGEST_DELAY_MS = 500;

// Asks the service for a glyph and colour that fit the name being typed,
// until the user picks them by hand. `picked` is read when the answer
// arrives, so a pick made while a request is on its way wins.
export function useIconSuggestion(
  name: string,
  kind: CreateKind,
  picked: { current: boolean },
  apply: (icon: string | undefined, tint: string | undefined) => void,
): void {
  useEffect(() => {
    const trimmed = name.trim();
    if (picked.current || trimmed.length < 2) return;
    let latest = true;
    const timer = setTimeout(() => {
      // A pick made while the wait ran means the user wants no suggestion.
      if (picked.current) return;
      suggestIcon(trimmed, kind).then(
        (answer) => {
          if (latest && !picked.current) apply(answer?.icon, answer?.tint);
        },
        () => {},
      );
    }, SUGGEST_DELAY_MS);
    return () => {
      latest = false;
      clearTimeout(timer);
    };
    // `apply` is the owner's setter pair; a new one each render must not restart the wait.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [name, kind, picked]);
}
