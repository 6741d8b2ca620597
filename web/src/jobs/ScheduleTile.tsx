import "./jobs.css";
import { memo, useRef } from "react";
import { Glyph } from "../ui/glyphs/glyphs";
import { useInsideViewport } from "../ui/useInsideViewport";
import { usePopMenu } from "../ui/usePopMenu";
import { formatCountdown } from "./ages";
import { scheduleView, type ScheduleAssetLike } from "./scheduleAsset";
import { useCountdownClock } from "./useCountdownClock";

type ScheduleAction<A> = (asset: A) => void;

interface ScheduleTileProps<A extends ScheduleAssetLike> {
  asset: A;
  pulsing: boolean;
  onEdit: ScheduleAction<A>;
  onViewRuns: ScheduleAction<A>;
  onTogglePaused: ScheduleAction<A>;
  onRunNow: ScheduleAction<A>;
  onDelete: ScheduleAction<A>;
}

function ScheduleTileView<A extends ScheduleAssetLike>({ asset, pulsing, onEdit, onViewRuns, onTogglePaused, onRunNow, onDelete }: ScheduleTileProps<A>) {
  const view = scheduleView(asset);
  const counting = view.active && view.nextRunAt !== null;
  const now = useCountdownClock(view.nextRunAt, counting);
  const menu = usePopMenu();
  const pop = useRef<HTMLDivElement>(null);
  useInsideViewport(pop, menu.open);

  const choose = (action: ScheduleAction<A>) => () => {
    menu.close();
    action(asset);
  };

  const icon = typeof asset.icon === "string" && asset.icon !== "" ? asset.icon : "clock.arrow.2.circlepath";
  return (
    <div
      className={"schedule-tile" + (view.active ? "" : " paused") + (pulsing ? " pulse" : "") + (menu.open ? " menu-open" : "")}
      style={{ ["--schedule-tint" as string]: view.tint }}
      data-asset-id={asset.id}
    >
      <button type="button" className="schedule-tile-main focus-ring" title="Edit schedule" onClick={() => onEdit(asset)}>
        <span
          className="schedule-tile-icon"
          style={{ color: view.tint, background: `color-mix(in srgb, ${view.tint} ${view.active ? 14 : 8}%, transparent)` }}
        >
          <Glyph name={icon} size={18} />
          <span className="schedule-tile-dot" style={{ background: view.dot }} />
        </span>
        <span className="schedule-tile-text">
          <span className="schedule-tile-name">{view.name}</span>
          <span className="schedule-tile-sub">
            <span>{view.summary ?? "Scheduled"}</span>
            {counting && (
              <>
                <span aria-hidden="true"> · </span>
                <span className="schedule-tile-countdown" style={{ color: view.tint }}>
                  {formatCountdown(view.nextRunAt!, now)}
                </span>
              </>
            )}
            {view.totalRuns > 0 && (
              <>
                <span aria-hidden="true"> · </span>
                <span>{`${view.totalRuns} runs`}</span>
              </>
            )}
            {view.failCount > 0 && (
              <>
                <span aria-hidden="true"> · </span>
                <span className="schedule-tile-fails">{`${view.failCount} failed`}</span>
              </>
            )}
          </span>
          {view.lastError && (
            <span className="schedule-tile-error" title={view.lastError.full}>
              ✕ {view.lastError.line}
            </span>
          )}
        </span>
      </button>
      <div className="schedule-tile-menu-host" ref={menu.host}>
        <button type="button" className="schedule-tile-menu-button" aria-label="Schedule actions" {...menu.triggerProps}>
          ⋯
        </button>
        {menu.open && (
          <div ref={pop} className="schedule-tile-menu menu-panel" role="menu">
            <button type="button" role="menuitem" onClick={choose(onViewRuns)}>
              View Runs
            </button>
            <button type="button" role="menuitem" onClick={choose(onRunNow)}>
              Run Now
            </button>
            <button type="button" role="menuitem" onClick={choose(onTogglePaused)}>
              {view.active ? "Pause" : "Resume"}
            </button>
            <div className="schedule-tile-menu-sep" role="separator" />
            <button type="button" role="menuitem" className="danger" onClick={choose(onDelete)}>
              Delete
            </button>
          </div>
        )}
      </div>
    </div>
  );
}

export const ScheduleTile = memo(ScheduleTileView) as typeof ScheduleTileView;
