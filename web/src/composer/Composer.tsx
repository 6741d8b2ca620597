import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ClipboardEvent, type KeyboardEvent } from "react";
import type { Anchor } from "../schedules/anchor";
import { scheduleChipLabel } from "../schedules/labels";
import { SchedulePicker } from "../schedules/SchedulePicker";
import type { ScheduleSpec } from "../schedules/scheduleSpec";
import type { PreviewCall } from "../schedules/useSchedulePreview";
import { AgentPicker } from "./AgentPicker";
import type { ComposerMessage } from "./composerMessage";
import { formatTimer, type DotSource } from "./composerFormat";
import { ComposerIcon, Spinner } from "./icons";
import type { ScheduleEdit } from "./scheduleEdit";
import { SelectionBar } from "./SelectionBar";
import { StagedChips } from "./StagedChips";
import { useAgentChoice } from "./useAgentChoice";
import { useComposerText } from "./useComposerText";
import { useScreenRecorder } from "./useScreenRecorder";
import { useStagedAttachments, type UploadFile } from "./useStagedAttachments";
import { useVoiceInput } from "./useVoiceInput";
import "./composer.css";

export interface ComposerProps {
  sceneId?: string | null;
  disabled?: boolean;
  placeholder?: string;
  draftKey?: string;
  preserveDraftOnKeyChange?: boolean;
  focusKey?: unknown;
  onSend: (message: ComposerMessage) => Promise<void>;
  selection?: Anchor[];
  assetById?: Record<string, DotSource | undefined> | Map<string, DotSource>;
  onClearSelection?: () => void;
  editingSchedule?: ScheduleEdit | null;
  onSaveSchedule?: (jobId: string, prompt: string, schedule: ScheduleSpec) => Promise<void>;
  onCancelEditSchedule?: () => void;
  onDeleteSchedule?: (jobId: string) => void;
  onUploadFile?: UploadFile;
  fetchAgents?: (sceneId: string) => Promise<unknown>;
  transcribe?: (recording: Blob) => Promise<string>;
  onSchedulePreview?: PreviewCall;
  scheduleEnabled?: boolean;
}

const MAX_INPUT_HEIGHT = 220;

function nextFrame(run: () => void): void {
  requestAnimationFrame(() => run());
}

export function Composer(props: ComposerProps) {
  const { disabled = false, editingSchedule, selection = [], assetById = {}, scheduleEnabled = true } = props;
  const input = useRef<HTMLTextAreaElement>(null);
  const chooseCamera = useRef<HTMLInputElement>(null);
  const choosePhotos = useRef<HTMLInputElement>(null);
  const chooseFiles = useRef<HTMLInputElement>(null);
  const [sending, setSending] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);

  const { text, setText, schedule, setSchedule, clearSent } = useComposerText(props.draftKey, !!props.preserveDraftOnKeyChange, editingSchedule);
  const agents = useAgentChoice(props.sceneId, props.fetchAgents);
  const attachments = useStagedAttachments(props.onUploadFile);

  const latest = useRef({ props, text, schedule, sending, attachments, agents, clearSent });
  latest.current = { props, text, schedule, sending, attachments, agents, clearSent };

  const send = useCallback(async (override?: string) => {
    const { props: p, text: current, schedule: chosen, sending: busy, attachments: files, agents: agent, clearSent: clear } = latest.current;
    const message = (override ?? current).trim();
    if (message === "" || busy || p.disabled || files.uploading) return;
    latest.current.sending = true;
    setSending(true);
    try {
      const edit = p.editingSchedule;
      if (edit) {
        await p.onSaveSchedule?.(edit.jobId, message, chosen ?? edit.schedule);
      } else {
        const record: ComposerMessage = { message, file_urls: files.staged.filter((c) => c.url && !c.error).map((c) => c.url!) };
        if (agent.sendableId !== undefined) record.agent_id = agent.sendableId;
        if (chosen) record.schedule = chosen;
        await p.onSend(record);
        clear();
        files.clear();
      }
    } catch {
      // The owner shows what went wrong; text, files and schedule stay.
    } finally {
      latest.current.sending = false;
      setSending(false);
    }
  }, []);

  const appendTranscript = useCallback(
    (transcript: string, thenSend: boolean) => {
      const current = latest.current.text;
      const next = current.trim() === "" ? transcript : `${current.trimEnd()} ${transcript}`;
      setText(next);
      nextFrame(() => input.current?.focus());
      if (thenSend) setTimeout(() => void send(next), 0);
    },
    [setText, send],
  );

  const voice = useVoiceInput({ transcribe: props.transcribe, onTranscript: appendTranscript });
  const stageRecording = useCallback((file: File) => attachments.stage([file]), [attachments.stage]);
  const screen = useScreenRecorder(stageRecording);
  const transcribing = voice.state === "transcribing";
  const recordingVoice = voice.state === "recording";

  const canSend = text.trim() !== "" && !sending && !disabled && !attachments.uploading;
  const sendVisible = (text.trim() !== "" || recordingVoice) && !transcribing;

  // The field grows with its text up to a limit; only a laid-out field has a height to measure.
  const fit = useCallback(() => {
    const field = input.current;
    if (!field || field.getClientRects().length === 0) return;
    field.style.height = "0px";
    field.style.height = `${Math.min(field.scrollHeight, MAX_INPUT_HEIGHT)}px`;
  }, []);
  useLayoutEffect(fit, [text, fit]);
  useEffect(() => {
    const field = input.current;
    if (!field || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => fit());
    observer.observe(field);
    return () => observer.disconnect();
  }, [fit]);

  useEffect(() => {
    if (props.focusKey === null || props.focusKey === undefined) return;
    nextFrame(() => input.current?.focus());
  }, [props.focusKey]);

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key !== "Enter" || e.nativeEvent.isComposing || e.keyCode === 229) return;
    if (e.shiftKey && !e.ctrlKey && !e.metaKey) return;
    e.preventDefault();
    void send();
  };

  const onPaste = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    const files = Array.from(e.clipboardData?.files ?? []);
    if (files.length === 0) return;
    e.preventDefault();
    void attachments.stage(files);
  };

  const onChosen = (field: HTMLInputElement | null) => {
    if (!field) return;
    const files = Array.from(field.files ?? []);
    field.value = "";
    void attachments.stage(files);
  };

  const placeholder = transcribing
    ? "Transcribing…"
    : recordingVoice
      ? "Listening…"
      : disabled
        ? "Pick a scene to start a job…"
        : (props.placeholder ?? "New job…");

  const showScheduleChip = scheduleEnabled && (text.trim() !== "" || schedule !== null || !!editingSchedule);
  const screenTitle = screen.state === "recording" ? "Stop recording" : screen.state === "saving" ? "Saving…" : "Record screen + voice";
  const micTitle = recordingVoice ? "Tap to transcribe (Esc to cancel)" : transcribing ? "Transcribing…" : "Voice input";
  const sendTitle = recordingVoice ? "Transcribe & send" : "Send (⌘↩)";

  return (
    <div className={`composer-wrap quenro-composer-scope${disabled ? " is-disabled" : ""}`}>
      {selection.length > 0 && <SelectionBar selection={selection} assetById={assetById} onClearSelection={props.onClearSelection} />}
      {attachments.staged.length > 0 && <StagedChips staged={attachments.staged} onRemove={attachments.remove} />}
      {editingSchedule && (
        <div className="composer-editing-banner">
          <span aria-hidden="true">✎</span>
          <span className="composer-editing-title">
            Editing: <strong>{editingSchedule.title}</strong>
          </span>
          <button
            type="button"
            className="composer-editing-delete"
            title="Delete schedule"
            aria-label="Delete schedule"
            onClick={() => props.onDeleteSchedule?.(editingSchedule.jobId)}
          >
            <ComposerIcon name="bin" size={15} />
          </button>
          <button type="button" className="composer-editing-cancel" title="Cancel editing" aria-label="Cancel editing" onClick={() => props.onCancelEditSchedule?.()}>
            ×
          </button>
        </div>
      )}
      <div className="composer-pill">
        <textarea
          ref={input}
          className="composer-input"
          rows={1}
          value={text}
          placeholder={placeholder}
          aria-label="Message"
          disabled={disabled || transcribing}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        {voice.error && (
          <p className="composer-voice-error" role="alert">
            {voice.error}
          </p>
        )}
        {screen.error && (
          <p className="composer-voice-error" role="alert">
            {screen.error}
          </p>
        )}
        <div className="composer-row">
          <button type="button" className="composer-ico" title="Camera" aria-label="Camera" onClick={() => chooseCamera.current?.click()}>
            <ComposerIcon name="camera" />
          </button>
          <button type="button" className="composer-ico" title="Photo" aria-label="Photo" onClick={() => choosePhotos.current?.click()}>
            <ComposerIcon name="photo" />
          </button>
          <button type="button" className="composer-ico" title="File" aria-label="File" onClick={() => chooseFiles.current?.click()}>
            <ComposerIcon name="file" />
          </button>
          <input ref={chooseCamera} type="file" accept="image/*" capture="environment" hidden tabIndex={-1} onChange={(e) => onChosen(e.currentTarget)} />
          <input ref={choosePhotos} type="file" accept="image/*" multiple hidden tabIndex={-1} onChange={(e) => onChosen(e.currentTarget)} />
          <input ref={chooseFiles} type="file" multiple hidden tabIndex={-1} onChange={(e) => onChosen(e.currentTarget)} />
          <AgentPicker list={agents.list} chosenId={agents.chosenId} answered={agents.answered} onPick={agents.pick} />
          <span className="composer-row-gap" />
          {showScheduleChip && (
            <div className="composer-schedule">
              <button
                type="button"
                className={`composer-schedule-chip${schedule ? " set" : ""}`}
                title="Schedule this job"
                aria-expanded={pickerOpen}
                onClick={() => setPickerOpen((o) => !o)}
              >
                <ComposerIcon name={schedule ? "clockFilled" : "clock"} size={15} />
                <span>{schedule ? scheduleChipLabel(schedule) : "Now"}</span>
              </button>
              {pickerOpen && (
                <SchedulePicker value={schedule} onChange={setSchedule} onClose={() => setPickerOpen(false)} onPreview={props.onSchedulePreview} />
              )}
            </div>
          )}
          {screen.supported && (
            <button
              type="button"
              className={`composer-screen${screen.state === "recording" ? " recording" : ""}`}
              title={screenTitle}
              aria-label={screenTitle}
              disabled={screen.state === "saving" || screen.state === "starting"}
              aria-busy={screen.state === "starting" || undefined}
              onClick={() => void (screen.state === "recording" ? screen.stop() : screen.start())}
            >
              {screen.state === "saving" ? <Spinner /> : screen.state === "recording" ? <span className="composer-timer">{formatTimer(screen.seconds)}</span> : <ComposerIcon name="screen" />}
            </button>
          )}
          <button
            type="button"
            className={`composer-mic${recordingVoice ? " recording" : ""}${transcribing ? " transcribing" : ""}`}
            title={micTitle}
            aria-label={micTitle}
            disabled={transcribing || voice.state === "starting"}
            aria-busy={voice.state === "starting" || undefined}
            onClick={() => void (recordingVoice ? voice.stop() : voice.start())}
          >
            {transcribing ? <Spinner /> : recordingVoice ? <span className="composer-timer">{formatTimer(voice.seconds)}</span> : <ComposerIcon name="mic" />}
          </button>
          <button
            type="button"
            className={`composer-send${sendVisible ? " visible" : ""}`}
            title={sendTitle}
            aria-label={recordingVoice ? "Transcribe and send" : "Send"}
            disabled={!(recordingVoice || canSend)}
            onClick={() => void (recordingVoice ? voice.stop(true) : send())}
          >
            <ComposerIcon name="send" size={17} />
          </button>
        </div>
      </div>
    </div>
  );
}
