import "./jobs.css";
import { formatCountdown, formatRunAge } from "./ages";
import type { JobLike } from "./jobRecord";
import { runMark, runTitle, scheduleRuns, scheduleView, type ScheduleAssetLike } from "./scheduleAsset";
import { Sheet } from "../sheets/Sheet";

interface ScheduleRunsSheetProps<A extends ScheduleAssetLike> {
  schedule: A | null;
  jobs: readonly JobLike[];
  onClose: () => void;
  onSelectJob: (jobId: string) => void;
  onTogglePaused: (asset: A) => void;
  onRunNow: (asset: A) => void;
}

export const RUNS_DETENTS = { detents: [0.5, 0.8, 0.97], initial: 0.7 } as const;

const MARKS = { running: "◌", failed: "✕", done: "✓" } as const;
const MARK_LABELS = { running: "Running", failed: "Failed", done: "Done" } as const;

// Drawn from the scene record alone: what the record holds is what shows.
export function ScheduleRunsSheet<A extends ScheduleAssetLike>({ schedule: asset, jobs, onClose, onSelectJob, onTogglePaused, onRunNow }: ScheduleRunsSheetProps<A>) {
  if (!asset) return null;
  const view = scheduleView(asset);
  const runs = scheduleRuns(jobs, asset);
  const state = !view.active ? " · Paused" : view.nextRunAt ? ` · next ${formatCountdown(view.nextRunAt)}` : "";
  const header = (
    <header className="runs-sheet-head">
      <div className="runs-sheet-titles">
        <h2 className="jobs-sheet-name">{view.name}</h2>
        <p className="runs-sheet-summary muted">{(view.summary ?? "") + state}</p>
      </div>
      <div className="runs-sheet-actions">
        <button type="button" className="button" onClick={() => onTogglePaused(asset)}>
          {view.active ? "Pause" : "Resume"}
        </button>
        <button type="button" className="button accent" onClick={() => onRunNow(asset)}>
          Run Now
        </button>
        <button type="button" className="icon-button" aria-label="Close" title="Close" onClick={onClose}>
          ×
        </button>
      </div>
    </header>
  );
  return (
    <Sheet title={`Runs of ${view.name}`} {...RUNS_DETENTS} onClose={onClose} className="jobs-sheet runs-sheet" header={header}>
      <div className="jobs-sheet-body" tabIndex={0}>
        {runs.length === 0 ? (
          <p className="muted runs-sheet-empty">No runs yet</p>
        ) : (
          <ul className="runs-list">
            {runs.map((run) => {
              const mark = runMark(run);
              return (
                <li key={run.id}>
                  <button type="button" className="run-row focus-ring" onClick={() => onSelectJob(run.id)}>
                    <span className={`run-mark run-${mark}`} role="img" aria-label={MARK_LABELS[mark]}>
                      {MARKS[mark]}
                    </span>
                    <span className="run-title">{runTitle(run)}</span>
                    <span className="run-age">{formatRunAge(run.created_at)}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </Sheet>
  );
}
