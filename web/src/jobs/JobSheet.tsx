import "./jobs.css";
import { useCallback, useRef, useState } from "react";
import { IconButton } from "../sheets/IconButton";
import { useBodyClass, useSheetOpen } from "../sheets/useSheetOpen";
import { Glyph } from "../ui/glyphs/glyphs";
import { useBottomSheet } from "../ui/useBottomSheet";
import { draftScopeOf } from "./jobSheetState";
import { useDraftCarry } from "./useDraftCarry";
import type { ComposerMessage } from "../composer/composerMessage";
import { WorkspaceComposer } from "../composer/WorkspaceComposer";
import { JobMenu } from "./JobMenu";
import { useJobFrame, type PendingJob } from "./useJobFrame";
import { usePresentationSwitch } from "./usePresentationSwitch";
import { useWideWindow } from "./useWideWindow";

export const JOB_SHEET_DETENTS = { detents: [0.5, 0.8, 0.97], initial: 0.97 } as const;
const FRAME_PERMISSIONS = "clipboard-read; clipboard-write; microphone; camera; fullscreen";

interface JobSheetProps {
  jobId: string | null;
  pendingJob: PendingJob | null;
  sceneId: string | null;
  worldId?: string | null;
  title?: string | null;
  onClose: () => void;
  onNewJob?: () => void;
  onJobCreated: (jobId: string) => void;
}

export function JobSheet(props: JobSheetProps) {
  const open = !!props.jobId || !!props.pendingJob;
  const job = useJobFrame(open, props.jobId, props.pendingJob, props.sceneId, props.onJobCreated);
  return open ? <OpenJobSheet {...props} job={job} /> : null;
}

function OpenJobSheet({ jobId, pendingJob, sceneId, worldId, title, onClose, onNewJob, job }: JobSheetProps & { job: ReturnType<typeof useJobFrame> }) {
  const [popped, setPopped] = useState(false);
  const [sendError, setSendError] = useState<string | null>(null);
  const wide = useWideWindow();
  const sheet = useRef<HTMLElement>(null);
  usePresentationSwitch(sheet, popped ? "popped" : "docked");
  const { height, transition, gripProps } = useBottomSheet({ ...JOB_SHEET_DETENTS, onClose });
  const { frame, loaded, iframeRef, onLoad, deliver } = job;

  useSheetOpen(() => {
    // An asset sheet above this one takes its own Escape.
    if (document.querySelector(".asset-sheet")) return;
    if (popped) setPopped(false);
    else onClose();
  });

  // The app shell leaves room for the docked panel while it shows.
  const docked = wide && !popped;
  useBodyClass("job-sheet-docked", docked);

  // The composer keeps the text and files of a send that failed; the line
  // above it says why.
  const send = useCallback(
    async (message: ComposerMessage) => {
      setSendError(null);
      try {
        await deliver(message);
      } catch (error) {
        setSendError((error as Error).message);
        throw error;
      }
    },
    [deliver],
  );

  const frameJobId = frame?.jobId ?? jobId;
  const shownTitle = title || (frameJobId ? `Job ${frameJobId.slice(0, 8)}` : "New chat");
  const frameTitle = title || (frameJobId ? `Job ${frameJobId}` : "New chat");
  const { scope, focusKey } = draftScopeOf(frame, jobId, pendingJob, sceneId);
  const preserve = useDraftCarry(scope);

  const classes = "job-sheet open" + (popped ? " job-sheet-zoom" : "") + (docked ? " job-sheet-docked" : "");
  return (
    <>
      <div
        className={"sheet-backdrop sheet-backdrop-job" + (popped ? " sheet-backdrop-popped" : "")}
        onClick={() => (popped ? setPopped(false) : onClose())}
      />
      <section
        ref={sheet}
        className={classes}
        role="dialog"
        aria-label={shownTitle}
        style={popped || docked ? undefined : { height, transition }}
      >
        <header className="job-sheet-head">
          {!popped && (
            <div className="sheet-grip job-sheet-grip" {...gripProps}>
              <span className="sheet-grip-bar" />
            </div>
          )}
          <div className="job-sheet-bar">
            <span className="glyph-chip" style={{ background: "#60a5fa" }}>
              <Glyph name="text.bubble" size={16} />
            </span>
            <h2 className="job-sheet-title" title={title || undefined}>
              {shownTitle}
            </h2>
            <div className="job-sheet-actions">
              {wide && (
                <button type="button" className="button job-sheet-new" title="New job" onClick={onNewJob ?? onClose}>
                  + New job
                </button>
              )}
              {frame && <JobMenu address={frame.address} jobId={frameJobId} />}
              <IconButton className="icon-button job-sheet-action" label={popped ? "Dock panel" : "Pop out"} pressed={popped} onClick={() => setPopped((p) => !p)}>
                <Glyph name={popped ? "rectangle.on.rectangle" : "macwindow"} size={15} />
              </IconButton>
              <IconButton className="icon-button job-sheet-action" label="Close" onClick={onClose}>
                ×
              </IconButton>
            </div>
          </div>
        </header>
        <div className="job-sheet-body">
          {!loaded && (
            <div className="job-sheet-loader" role="status">
              <span className="job-sheet-spinner" aria-hidden="true" />
              Opening the job…
            </div>
          )}
          {frame && (
            <iframe
              key={frame.sequence}
              ref={iframeRef}
              className={"job-frame" + (loaded ? " loaded" : "")}
              src={frame.address}
              title={frameTitle}
              allow={FRAME_PERMISSIONS}
              onLoad={onLoad}
            />
          )}
        </div>
        <div className="job-sheet-composer">
          {sendError && (
            <p className="job-sheet-send-error" role="alert">
              {sendError}
            </p>
          )}
          <WorkspaceComposer
            sceneId={sceneId}
            orgId={worldId}
            placeholder={frameJobId ? "Follow up…" : "New job…"}
            draftScope={scope}
            preserveDraftOnKeyChange={preserve}
            focusKey={focusKey}
            onSend={send}
          />
        </div>
      </section>
    </>
  );
}
