import { useEffect, useState } from "react";
import { countdownTickMs } from "./ages";

// The tile's own "now": renewed every second while the run is near, every
// minute otherwise, and not at all without a next run.
export function useCountdownClock(nextRunAt: string | null, running: boolean): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    if (!running || nextRunAt === null) return;
    let timer: ReturnType<typeof setTimeout>;
    const schedule = () => {
      timer = setTimeout(() => {
        setNow(Date.now());
        schedule();
      }, countdownTickMs(nextRunAt, Date.now()));
    };
    setNow(Date.now());
    schedule();
    return () => clearTimeout(timer);
  }, [nextRunAt, running]);
  return now;
}
