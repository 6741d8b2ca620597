import { useState } from "react";
import { carriesDraft } from "./jobSheetState";

// Whether the composer takes its text along into the scope it now shows:
// decided by the change from the scope shown before, which is remembered
// across renders.
export function useDraftCarry(scope: string | null): boolean {
  const [shown, setShown] = useState({ scope, carry: false });
  if (shown.scope !== scope) {
    const next = { scope, carry: carriesDraft(shown.scope, scope) };
    setShown(next);
    return next.carry;
  }
  return shown.carry;
}
