import "./jobs.css";
import { useEffect, useState } from "react";
import { Glyph } from "../ui/glyphs/glyphs";
import { JobCard } from "./JobCard";
import { jobFilters, type AssetLike, type JobCounts, type JobFilter, type JobLike } from "./jobRecord";
import { SessionRow } from "./SessionRow";
import { Sheet } from "../sheets/Sheet";
import { useJobPages } from "./useJobPages";

interface AllJobsSheetProps {
  open: boolean;
  sceneId: string;
  initialFilter: JobFilter;
  // The scene's own counts; a count the service did not give is not shown.
  counts: JobCounts | null | undefined;
  jobs: readonly JobLike[];
  assets: readonly AssetLike[];
  onClose: () => void;
  onSelectJob: (jobId: string) => void;
}

export const ALL_JOBS_DETENTS = { detents: [0.5, 0.8, 0.97], initial: 0.7 } as const;

export function AllJobsSheet({ open, ...rest }: AllJobsSheetProps) {
  return open ? <AllJobsSheetBody {...rest} /> : null;
}

function AllJobsSheetBody({ sceneId, initialFilter, counts, jobs, assets, onClose, onSelectJob }: Omit<AllJobsSheetProps, "open">) {
  const [filter, setFilter] = useState<JobFilter>(initialFilter);
  useEffect(() => setFilter(initialFilter), [initialFilter]);
  const pages = useJobPages(true, sceneId, filter, jobs);

  let list;
  if (pages.error !== null) {
    list = <div className="error all-jobs-error">Couldn’t load jobs — {pages.error}</div>;
  } else if (pages.jobs.length === 0) {
    list = <p className="all-jobs-empty muted">{pages.loading ? "Loading…" : `No ${filter} jobs in this scene yet.`}</p>;
  } else if (filter === "sessions") {
    list = (
      <div className="all-jobs-sessions">
        {pages.jobs.map((job) => (
          <SessionRow key={job.id} job={job} onOpen={onSelectJob} />
        ))}
      </div>
    );
  } else {
    list = (
      <div className="all-jobs-grid">
        {pages.jobs.map((job) => (
          <JobCard key={job.id} job={job} assets={assets} onOpen={onSelectJob} />
        ))}
      </div>
    );
  }

  const header = (
    <header className="asset-sheet-head">
      <span className="glyph-chip" style={{ background: "#a78bfa" }}>
        <Glyph name="play.circle" size={16} />
      </span>
      <h2 className="jobs-sheet-name">Jobs</h2>
    </header>
  );
  return (
    <Sheet title="All jobs" {...ALL_JOBS_DETENTS} onClose={onClose} className="jobs-sheet" header={header}>
      <div className="all-jobs-filters" role="group" aria-label="Filter jobs">
        {jobFilters.map((f) => {
          const n = counts?.[f.count];
          return (
            <button
              key={f.key}
              type="button"
              className={"all-jobs-filter-pill" + (f.key === filter ? " active" : "")}
              aria-pressed={f.key === filter}
              onClick={() => setFilter(f.key)}
            >
              {f.label}
              {typeof n === "number" && <span className="all-jobs-filter-count">{n}</span>}
            </button>
          );
        })}
      </div>
      <div className="jobs-sheet-body" tabIndex={0}>
        {list}
        {pages.error === null && pages.hasMore && pages.jobs.length > 0 && (
          <button type="button" className="button all-jobs-more" disabled={pages.loading} onClick={pages.loadMore}>
            {pages.loading ? "Loading…" : "Load more"}
          </button>
        )}
      </div>
    </Sheet>
  );
}
