import { useCallback, useMemo, useRef, type RefObject } from "react";
import { CLOSE_MOTION, OPEN_MOTION, SWITCH_MOTION, switchTransform, tileTransform, type Box } from "./sheetMotion";

const reducedMotion = () => window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;

function tileBox(assetId: string): Box | null {
  for (const tile of document.querySelectorAll("[data-asset-id]")) {
    if (tile.getAttribute("data-asset-id") === assetId) return tile.getBoundingClientRect();
  }
  return null;
}

// The sheet's element animations. Each new one cancels the one running, and
// a close reports its end (finished or failed) only if nothing came after it.
export function useSheetMotion(sheet: RefObject<HTMLElement | null>) {
  const running = useRef<Animation | null>(null);
  const generation = useRef(0);

  const start = useCallback(
    (keyframes: Keyframe[], timing: { duration: number; easing: string }, fill: FillMode = "none"): Animation | null => {
      generation.current++;
      running.current?.cancel();
      running.current = null;
      const element = sheet.current;
      if (!element || typeof element.animate !== "function") return null;
      running.current = element.animate(keyframes, { ...timing, duration: reducedMotion() ? 0 : timing.duration, fill });
      return running.current;
    },
    [sheet],
  );

  const open = useCallback(
    (assetId: string) => {
      running.current?.cancel();
      const element = sheet.current;
      if (!element) return;
      const from = tileTransform(tileBox(assetId), element.getBoundingClientRect());
      start([{ transform: from, opacity: 0 }, { transform: "none", opacity: 1 }], OPEN_MOTION);
    },
    [sheet, start],
  );

  const close = useCallback(
    (assetId: string, done: () => void) => {
      running.current?.cancel();
      const element = sheet.current;
      if (!element) return done();
      const to = tileTransform(tileBox(assetId), element.getBoundingClientRect());
      const animation = start([{ transform: "none", opacity: 1 }, { transform: to, opacity: 0 }], CLOSE_MOTION, "forwards");
      if (!animation) return done();
      const mine = generation.current;
      const end = () => {
        if (generation.current === mine) done();
      };
      animation.finished.then(end, end);
    },
    [sheet, start],
  );

  const measure = useCallback((): Box | null => sheet.current?.getBoundingClientRect() ?? null, [sheet]);

  const moveFrom = useCallback(
    (before: Box | null) => {
      const element = sheet.current;
      if (!element || !before || reducedMotion()) return;
      running.current?.cancel();
      const from = switchTransform(before, element.getBoundingClientRect());
      if (from) start([{ transform: from, opacity: 0.35 }, { transform: "none", opacity: 1 }], SWITCH_MOTION);
    },
    [sheet, start],
  );

  return useMemo(() => ({ open, close, measure, moveFrom }), [open, close, measure, moveFrom]);
}
