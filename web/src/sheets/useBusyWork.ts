import { useCallback, useState } from "react";

// Actions named by a key, each marked busy until it ends, so only its own row
// is disabled; a failure's message is kept for the sheet's error line.
export function useBusyWork<Action = true>() {
  const [busy, setBusy] = useState<ReadonlyMap<string, Action>>(new Map());
  const [error, setError] = useState<string | null>(null);
  const run = useCallback(async (key: string, action: Action, work: () => Promise<void>) => {
    setBusy((old) => new Map(old).set(key, action));
    setError(null);
    try {
      await work();
    } catch (e) {
      setError((e as Error).message);
    } finally {
      setBusy((old) => {
        const next = new Map(old);
        next.delete(key);
        return next;
      });
    }
  }, []);
  return { busy, error, setError, run };
}
