import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import { catchUp, drawPlacements, type Drawn } from "./drawnPlacements";
import { slotBox, type Placement } from "./layoutTiles";
import { moveShows, visibleBand, type Band } from "./visibleBand";

// How many tiles left behind out of sight take their places in one frame.
export const CATCH_UP_PER_FRAME = 24;

function slotSpan(placement: Placement): Band {
  const { top, height } = slotBox(placement, 0);
  return { top, bottom: top + height };
}

// Where the grid draws its tiles. While `defer` holds (a tile is lifted), the
// tiles a change of order moves out of sight take their places over the
// following frames instead of all in the frame of the change; when it ends,
// every tile is drawn where the layout puts it.
export function useDrawnPlacements(placements: Placement[], gridRef: RefObject<HTMLElement | null>, defer: boolean): Drawn {
  const last = useRef<Drawn>({ byId: new Map(), jumping: new Set(), behind: [] });
  const [caughtUp, setCaughtUp] = useState(0);
  const drawn = useMemo(() => {
    let band: Band | null = null;
    const shows = (from: Placement, to: Placement) => {
      if (!gridRef.current) return true;
      band ??= visibleBand(gridRef.current);
      return moveShows(slotSpan(from), slotSpan(to), band);
    };
    return (last.current = drawPlacements(placements, last.current, shows, defer));
    // `caughtUp` counts the frames that drew tiles left behind.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [placements, defer, caughtUp]);

  useEffect(() => {
    if (drawn.behind.length === 0) return;
    const frame = requestAnimationFrame(() => {
      last.current = catchUp(last.current, new Map(placements.map((p) => [p.id, p])), CATCH_UP_PER_FRAME);
      flushSync(() => setCaughtUp((n) => n + 1));
    });
    return () => cancelAnimationFrame(frame);
  }, [drawn, placements]);

  return drawn;
}
