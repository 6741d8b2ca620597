import { useCallback, useEffect, useRef, useState } from "react";
import { SCHEDULE_ASSET_PREFIX, type SceneJob } from "./sceneRecord";

export const PULSE_MS = 2500;

// Schedule tiles pulse for a moment when one of their runs appears, or when
// the user starts one. The first job list seen is only remembered.
export function useRunPulses(jobs: readonly SceneJob[] | null): { pulsing: ReadonlySet<string>; pulse: (assetId: string) => void } {
  const [pulsing, setPulsing] = useState<ReadonlySet<string>>(() => new Set());
  const known = useRef<Set<string> | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const pulse = useCallback((assetId: string) => {
    setPulsing((old) => new Set(old).add(assetId));
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setPulsing((old) => {
        const next = new Set(old);
        next.delete(assetId);
        return next;
      });
    }, PULSE_MS);
    timers.current.add(timer);
  }, []);

  const list = jobs ?? [];
  useEffect(() => {
    const ids = new Set(list.map((j) => j.id));
    const before = known.current;
    known.current = ids;
    if (!before) return;
    for (const job of list) {
      if (!before.has(job.id) && job.parent_job_id) pulse(SCHEDULE_ASSET_PREFIX + job.parent_job_id);
    }
  }, [list, pulse]);

  return { pulsing, pulse };
}
