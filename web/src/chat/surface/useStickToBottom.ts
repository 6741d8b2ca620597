import { useCallback, useLayoutEffect, useRef } from "react";

// Closer to the end than this counts as "at the end".
export const STICK_WITHIN_PX = 60;

// Keeps a scrolling transcript at its end while the user leaves it there;
// once they scroll up it stays put until they scroll back down.
export function useStickToBottom<T extends HTMLElement>(changes: readonly unknown[]) {
  const ref = useRef<T>(null);
  const sticking = useRef(true);
  const onScroll = useCallback(() => {
    const el = ref.current;
    if (el) sticking.current = el.scrollHeight - el.scrollTop - el.clientHeight < STICK_WITHIN_PX;
  }, []);
  useLayoutEffect(() => {
    if (!sticking.current) return;
    // The next frame, so the new content has been laid out.
    const frame = requestAnimationFrame(() => {
      const el = ref.current;
      if (el && sticking.current) el.scrollTop = el.scrollHeight;
    });
    return () => cancelAnimationFrame(frame);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, changes);
  return { ref, onScroll };
}
