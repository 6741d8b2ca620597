import type { SceneAsset } from "../grid/asset";
import { JobCard } from "../jobs/JobCard";
import type { JobStats, SceneJob } from "./sceneRecord";

export const JOB_STRIP_SIZE = 6;

interface JobsSectionProps {
  jobs: SceneJob[];
  stats: JobStats;
  assets: SceneAsset[];
  onOpenJob: (jobId: string) => void;
  onOpenAll: (filter: "1" | "sessions") => void;
}

export function JobsSection({ jobs, stats, assets, onOpenJob, onOpenAll }: JobsSectionProps) {
  return (
    <section className="scene-section" aria-label="Jobs">
      <button type="button" className="scene-section-head" title="View all jobs" onClick={() => onOpenAll("1")}>
        <span className="scene-section-title">Jobs</span>
        <span className="scene-section-count">
          {stats.blocked > 0 ? <span className="needs-you">{stats.blocked} need you</span> : `${stats.open} open`}
          {stats.done > 0 && (
            <>
              <span className="dot-sep" aria-hidden="true">·</span>
              {stats.done} done
            </>
          )}
        </span>
      </button>
      <div className="job-strip">
        {jobs.slice(0, JOB_STRIP_SIZE).map((job) => (
          <JobCard key={job.id} job={job} assets={assets} onOpen={onOpenJob} />
        ))}
      </div>
      {stats.activity > 0 && (
        <button type="button" className="scene-activity-link" title="View MCP sessions and system runs" onClick={() => onOpenAll("sessions")}>
          {stats.activity} {stats.activity === 1 ? "session" : "sessions"} &amp; system runs →
        </button>
      )}
    </section>
  );
}
