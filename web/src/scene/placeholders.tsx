// Stand-ins for the pieces of the scene pane that other parts of the app
// provide. Each takes exactly what the pane hands the real component, so
// replacing one is a change of its import.
import type { SceneAsset } from "../grid/asset";
import type { TileSizeName } from "../grid/tileSizes";
import { Sheet } from "../shell/PlaceholderSheet";
import type { ScheduleSpec } from "../schedules/scheduleSpec";
import type { Anchor, AnchorToggle } from "./anchors";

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

const JOB_DETENTS = { detents: [0.5, 0.8, 0.97], initial: 0.97 } as const;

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

export interface AssetSheetProps {
  asset: SceneAsset;
  selection: Anchor[];
  onToggleAnchor: (entry: AnchorToggle) => void;
  onResize: (asset: SceneAsset, size: TileSizeName) => void;
  onToggleInteractive: (asset: SceneAsset, interactive: boolean) => void;
  onToggleHideTitle: (asset: SceneAsset, hide: boolean) => void;
  onToggleShareLink: (asset: SceneAsset, hide: boolean) => void;
  readOnly?: boolean;
  onClose: () => void;
}

export function AssetSheet({ asset, onClose }: AssetSheetProps) {
  return <Sheet title={asset.name ?? "Asset"} {...JOB_DETENTS} onClose={onClose} />;
}

export function ProviderGlyph({ integration, size }: { integration: Record<string, unknown>; size: number }) {
  const name = String(integration.name ?? integration.id ?? "?");
  return (
    <span className="provider-glyph-stub" style={{ width: size, height: size }} aria-hidden="true">
      {name.slice(0, 2).toUpperCase()}
    </span>
  );
}

// The page-wide language picker of web widgets; shown beside the share link.
export function CanvasLanguagePicker() {
  return null;
}
