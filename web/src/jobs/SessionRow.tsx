import "./jobs.css";
import { memo } from "react";
import { Glyph } from "../ui/glyphs/glyphs";
import { sessionAge } from "./ages";
import { messageCount, type JobLike } from "./jobRecord";

interface SessionRowProps {
  job: JobLike;
  onOpen: (jobId: string) => void;
}

export const SessionRow = memo(function SessionRow({ job, onOpen }: SessionRowProps) {
  const system = job.origin === "system";
  const count = messageCount(job);
  const title = job.title && job.title.trim() !== "" ? job.title : system ? "System run" : "Session";
  return (
    <button type="button" className="session-row focus-ring" onClick={() => onOpen(job.id)}>
      <span className={"session-row-glyph" + (system ? " is-system" : "")}>
        <Glyph name={system ? "gearshape" : "terminal"} size={13} />
      </span>
      <span className="session-row-title">{title}</span>
      {count > 0 && <span className="session-row-count">{`${count} ${count === 1 ? "call" : "calls"}`}</span>}
      <span className="session-row-age">{sessionAge(job.updated_at || job.created_at)}</span>
    </button>
  );
});
