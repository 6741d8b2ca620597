// Stand-ins for the pieces of the scene pane that other parts of the app
// provide. Each takes exactly what the pane hands the real component, so
// replacing one is a change of its import.
import type { SceneAsset } from "../grid/asset";
import { Sheet } from "../shell/PlaceholderSheet";
import { Glyph } from "../ui/glyphs/glyphs";
import type { ScheduleSpec } from "../schedules/scheduleSpec";
import type { Anchor } from "./anchors";
import type { JobStats, SceneJob } from "./sceneRecord";

export interface ComposerMessage {
  message: string;
  file_urls: string[];
  agent_id?: string;
  schedule?: ScheduleSpec;
}

export interface ScheduleEdit {
  jobId: string;
  title: string;
  prompt: string;
  schedule: ScheduleSpec;
}

export interface PendingJob {
  message: string;
  file_urls: string[];
  agent_id?: string;
  anchors?: Anchor[];
}

const RUN_DETENTS = { detents: [0.5, 0.8, 0.97], initial: 0.7 } as const;
const JOB_DETENTS = { detents: [0.5, 0.8, 0.97], initial: 0.97 } as const;
const HISTORY_DETENTS = { detents: [0.5, 0.8, 0.97], initial: 0.8 } as const;

export interface JobCardProps {
  job: SceneJob;
  assets: SceneAsset[];
  onOpen: (jobId: string) => void;
}

export function JobCard({ job, onOpen }: JobCardProps) {
  const title = job.title || (typeof job.prompt === "string" ? job.prompt : "") || "Untitled job";
  return (
    <button type="button" className="job-card-stub" onClick={() => onOpen(job.id)}>
      <span className="job-card-stub-title">{title}</span>
      <span className="job-card-stub-status">{String(job.status ?? "")}</span>
    </button>
  );
}

export interface ScheduleTileProps {
  asset: SceneAsset;
  pulsing: boolean;
  onEdit: (asset: SceneAsset) => void;
  onViewRuns: (asset: SceneAsset) => void;
  onTogglePaused: (asset: SceneAsset) => void;
  onRunNow: (asset: SceneAsset) => void;
  onDelete: (asset: SceneAsset) => void;
}

export function ScheduleTile({ asset, pulsing, onViewRuns, onRunNow }: ScheduleTileProps) {
  return (
    <div className={"schedule-tile-stub" + (pulsing ? " pulsing" : "")} data-asset-id={asset.id}>
      <button type="button" className="schedule-tile-stub-name" onClick={() => onViewRuns(asset)}>
        <Glyph name="clock.arrow.circlepath" size={14} />
        {asset.name}
      </button>
      <button type="button" className="icon-button" aria-label={`Run ${asset.name ?? "schedule"} now`} onClick={() => onRunNow(asset)}>
        <Glyph name="play.fill" size={13} />
      </button>
    </div>
  );
}

export interface WorkspaceComposerProps {
  sceneId: string;
  orgId?: string;
  disabled: boolean;
  draftScope: string;
  onSend: (message: ComposerMessage) => Promise<void>;
  selection: Anchor[];
  assetById: Record<string, SceneAsset>;
  onClearSelection: () => void;
  editingSchedule?: ScheduleEdit;
  onSaveSchedule: (jobId: string, prompt: string, schedule: ScheduleSpec) => Promise<void>;
  onCancelEditSchedule: () => void;
  onDeleteSchedule: (jobId: string) => void;
}

export function WorkspaceComposer({ disabled, onSend }: WorkspaceComposerProps) {
  return (
    <form
      className="composer-stub"
      onSubmit={(e) => {
        e.preventDefault();
        const field = e.currentTarget.elements.namedItem("message") as HTMLInputElement;
        const message = field.value.trim();
        if (message === "") return;
        void onSend({ message, file_urls: [] }).then(() => (field.value = ""), () => {});
      }}
    >
      <input name="message" aria-label="New job" placeholder="New job…" disabled={disabled} autoComplete="off" />
    </form>
  );
}

export interface JobSheetProps {
  jobId: string | null;
  pendingJob: PendingJob | null;
  sceneId: string;
  worldId?: string;
  title: string | null;
  onClose: () => void;
  onNewJob: () => void;
  onJobCreated: (jobId: string) => void;
}

export function JobSheet({ jobId, pendingJob, title, onClose }: JobSheetProps) {
  if (!jobId && !pendingJob) return null;
  return <Sheet title={title || (jobId ? "Job" : "New job")} {...JOB_DETENTS} onClose={onClose} />;
}

export interface HistorySheetProps {
  sceneId: string;
  open: boolean;
  onClose: () => void;
}

export function HistorySheet({ open, onClose }: HistorySheetProps) {
  return open ? <Sheet title="History" {...HISTORY_DETENTS} onClose={onClose} /> : null;
}

export interface ScheduleRunsSheetProps {
  schedule: SceneAsset | null;
  jobs: SceneJob[];
  onSelectJob: (jobId: string) => void;
  onTogglePaused: (asset: SceneAsset) => void;
  onRunNow: (asset: SceneAsset) => void;
  onClose: () => void;
}

export function ScheduleRunsSheet({ schedule, onClose }: ScheduleRunsSheetProps) {
  return schedule ? <Sheet title={schedule.name ?? "Schedule"} {...RUN_DETENTS} onClose={onClose} /> : null;
}

export interface AllJobsSheetProps {
  open: boolean;
  initialFilter: "open" | "sessions";
  counts: JobStats;
  jobs: SceneJob[];
  assets: SceneAsset[];
  onSelectJob: (jobId: string) => void;
  onClose: () => void;
}

export function AllJobsSheet({ open, onClose }: AllJobsSheetProps) {
  return open ? <Sheet title="All jobs" {...RUN_DETENTS} onClose={onClose} /> : null;
}
