// Stand-ins for the pieces of the scene pane that other parts of the app
// provide. Each takes exactly what the pane hands the real component, so
// replacing one is a change of its import.
import type { SceneAsset } from "../grid/asset";
import type { ScheduleSpec } from "../schedules/scheduleSpec";
import type { Anchor } from "./anchors";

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
