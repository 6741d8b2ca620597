import { useLayoutEffect, useRef, type RefObject } from "react";

const EASING = "cubic-bezier(.22, 1.12, .36, 1)";

// Moving between docked and popped out, the sheet grows or shrinks from the
// rectangle it had before.
export function usePresentationSwitch(element: RefObject<HTMLElement | null>, presentation: string): void {
  const before = useRef<DOMRect | null>(null);
  const last = useRef(presentation);
  if (last.current !== presentation && element.current) before.current = element.current.getBoundingClientRect();

  useLayoutEffect(() => {
    if (last.current === presentation) return;
    last.current = presentation;
    const from = before.current;
    before.current = null;
    const node = element.current;
    if (!from || !node || window.matchMedia("(prefers-reduced-motion: reduce)").matches) return;
    const to = node.getBoundingClientRect();
    if (from.width === 0 || from.height === 0 || to.width === 0 || to.height === 0) return;
    const dx = from.left + from.width / 2 - (to.left + to.width / 2);
    const dy = from.top + from.height / 2 - (to.top + to.height / 2);
    node.animate(
      [
        { transform: `translate(${dx}px, ${dy}px) scale(${from.width / to.width}, ${from.height / to.height})`, opacity: 0.35 },
        { transform: "none", opacity: 1 },
      ],
      { duration: 340, easing: EASING },
    );
  }, [element, presentation]);
}
