import type { Store } from "../state/store.ts";

// The stand-in's notion of "now" for schedules: real time plus an offset the
// tests move. Kept per store, so a reset starts it again at real time.
export class ScheduleClock {
  private offsetMs = 0;

  now(): number {
    return Date.now() + this.offsetMs;
  }

  advance(ms: number): void {
    this.offsetMs += ms;
  }

  set(at: number): void {
    this.offsetMs = at - Date.now();
  }
}

const clocks = new WeakMap<Store, ScheduleClock>();

export function scheduleClock(store: Store): ScheduleClock {
  let clock = clocks.get(store);
  if (!clock) {
    clock = new ScheduleClock();
    clocks.set(store, clock);
  }
  return clock;
}
