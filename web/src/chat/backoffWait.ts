// Waits `ms`, or less when the page becomes visible again (someone looks, so
// catching up is worth trying now). Rejects with the abort when `signal` ends
// the operation. Timer and listeners go in every case.
export function backoffWait(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal.aborted) {
      reject(signal.reason);
      return;
    }
    const finish = (aborted: boolean) => {
      clearTimeout(timer);
      signal.removeEventListener("abort", onAbort);
      document.removeEventListener("visibilitychange", onVisibility);
      if (aborted) reject(signal.reason);
      else resolve();
    };
    const onAbort = () => finish(true);
    const onVisibility = () => {
      if (document.visibilityState === "visible") finish(false);
    };
    const timer = setTimeout(() => finish(false), ms);
    signal.addEventListener("abort", onAbort);
    document.addEventListener("visibilitychange", onVisibility);
  });
}

export const FIRST_DELAY_MS = 1_000;
export const LONGEST_DELAY_MS = 15_000;

export function nextDelay(delay: number): number {
  return Math.min(delay * 2, LONGEST_DELAY_MS);
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
