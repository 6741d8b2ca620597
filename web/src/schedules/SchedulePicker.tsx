import { useMemo, useRef, useState } from "react";
import { useInsideViewport } from "../ui/useInsideViewport";
import { cronFields, stripTimezone } from "./cron";
import { scheduleLabel } from "./labels";
import { relativeRunTime } from "./relativeRunTime";
import { configFromSchedule, scheduleFromConfig } from "./scheduleConfig";
import {
  DEFAULT_SCHEDULE_CONFIG,
  LAST_PICKER_DAY_OF_MONTH,
  WEEKDAY_NAMES,
  intervalChoices,
  schedulePresets,
  type PickerPreset,
  type ScheduleConfig,
  type ScheduleSpec,
} from "./scheduleSpec";
import { cronForInterval } from "./subscription";
import { useSchedulePreview, type PreviewCall } from "./useSchedulePreview";
import "./schedules.css";

interface SchedulePickerProps {
  value: ScheduleSpec | null | undefined;
  onChange: (spec: ScheduleSpec | null) => void;
  onClose: () => void;
  onPreview?: PreviewCall;
}

const PREVIEW_ROWS = 3;
const RUN_FORMAT: Intl.DateTimeFormatOptions = { weekday: "short", month: "short", day: "numeric", hour: "numeric", minute: "2-digit" };
const DAYS_OF_MONTH = Array.from({ length: LAST_PICKER_DAY_OF_MONTH }, (_, i) => i + 1);

function two(n: number): string {
  return String(n).padStart(2, "0");
}

// Why "Done" cannot take the current settings, or null when it can. A spec
// the timer cannot run as set is refused here rather than sent as something
// else (the service would otherwise run it daily at 09:00).
function refusal(preset: PickerPreset, config: ScheduleConfig): string | null {
  if (preset === "interval" && cronForInterval(config.intervalSeconds) === null) {
    return `A timer cannot run every ${config.intervalSeconds} seconds. Choose another interval.`;
  }
  if (preset === "custom" && cronFields(stripTimezone(config.customCron)) === null) {
    return "A cron needs five fields: minute hour day month weekday.";
  }
  return null;
}

export function SchedulePicker({ value, onChange, onClose, onPreview }: SchedulePickerProps) {
  const [config, setConfig] = useState<ScheduleConfig>(() => (value ? configFromSchedule(value) : { ...DEFAULT_SCHEDULE_CONFIG }));
  const [preset, setPreset] = useState<PickerPreset>(() => (value ? configFromSchedule(value).preset : "now"));
  const spec = useMemo(() => scheduleFromConfig(config, preset), [config, preset]);
  const preview = useSchedulePreview(spec, onPreview);
  const problem = refusal(preset, config);
  const panel = useRef<HTMLDivElement>(null);
  useInsideViewport(panel, true);

  const choices = useMemo(() => {
    if (intervalChoices.some((c) => c.seconds === config.intervalSeconds)) return intervalChoices;
    const extra = { seconds: config.intervalSeconds, label: scheduleLabel({ interval_seconds: config.intervalSeconds }) };
    return [...intervalChoices, extra].sort((a, b) => a.seconds - b.seconds);
  }, [config.intervalSeconds]);

  const change = (patch: Partial<ScheduleConfig>) => setConfig((c) => ({ ...c, ...patch }));

  const onTime = (text: string) => {
    const [h, m] = text.split(":");
    if (h === undefined || m === undefined || !/^\d+$/.test(h) || !/^\d+$/.test(m)) return;
    change({ hour: Number(h), minute: Number(m) });
  };

  const done = () => {
    if (problem) return;
    if (preset === "now" || !spec) {
      onChange(null);
    } else {
      const next: ScheduleSpec = { ...(value ?? {}) };
      delete next.cron;
      delete next.interval_seconds;
      if (spec.cron !== undefined) next.cron = spec.cron;
      if (spec.interval_seconds !== undefined) next.interval_seconds = spec.interval_seconds;
      onChange(next);
    }
    onClose();
  };

  return (
    <div
      ref={panel}
      className="schedule-picker"
      role="dialog"
      aria-label="Schedule"
      onPointerDown={(e) => e.stopPropagation()}
      onMouseDown={(e) => e.stopPropagation()}
    >
      <div className="schedule-presets" role="group" aria-label="Repeat">
        {schedulePresets.map((p) => (
          <button
            key={p.id}
            type="button"
            className={`schedule-preset${preset === p.id ? " active" : ""}`}
            aria-pressed={preset === p.id}
            onClick={() => {
              setPreset(p.id);
              if (p.id !== "now") change({ preset: p.id });
            }}
          >
            {p.label}
          </button>
        ))}
      </div>

      {preset !== "now" && (
        <div className="schedule-picker-config">
          {preset === "interval" && (
            <label className="schedule-config-row">
              <span>Every</span>
              <select value={config.intervalSeconds} onChange={(e) => change({ intervalSeconds: Number(e.target.value) })}>
                {choices.map((c) => (
                  <option key={c.seconds} value={c.seconds}>
                    {c.label}
                  </option>
                ))}
              </select>
            </label>
          )}
          {preset === "weekly" && (
            <label className="schedule-config-row">
              <span>Day</span>
              <select value={config.weekday} onChange={(e) => change({ weekday: Number(e.target.value) })}>
                {WEEKDAY_NAMES.map((name, index) => (
                  <option key={name} value={index}>
                    {name}
                  </option>
                ))}
              </select>
            </label>
          )}
          {preset === "monthly" && (
            <label className="schedule-config-row">
              <span>Day of month</span>
              <select value={config.dayOfMonth} onChange={(e) => change({ dayOfMonth: Number(e.target.value) })}>
                {DAYS_OF_MONTH.map((day) => (
                  <option key={day} value={day}>
                    {day}
                  </option>
                ))}
              </select>
            </label>
          )}
          {(preset === "daily" || preset === "weekly" || preset === "monthly") && (
            <label className="schedule-config-row">
              <span>Time</span>
              <input type="time" value={`${two(config.hour)}:${two(config.minute)}`} onChange={(e) => onTime(e.target.value)} />
            </label>
          )}
          {preset === "custom" && (
            <div className="schedule-config-row schedule-config-custom">
              <input
                className="schedule-cron-input"
                aria-label="Cron"
                spellCheck={false}
                placeholder="0 9 * * 1-5"
                value={config.customCron}
                onChange={(e) => change({ customCron: e.target.value })}
              />
              <span className="schedule-cron-hint">minute hour day month weekday</span>
            </div>
          )}
          {problem && (
            <p className="schedule-picker-problem" role="alert">
              {problem}
            </p>
          )}
        </div>
      )}

      {preset !== "now" && !problem && (
        <div className="schedule-picker-preview" aria-live="polite">
          <span className="schedule-preview-label">Next runs</span>
          {preview.runs.length > 0 ? (
            preview.runs.slice(0, PREVIEW_ROWS).map((run, index) => (
              <div key={`${index}-${run}`} className={`schedule-preview-run${index === 0 ? " first" : ""}`}>
                <span className="schedule-preview-rel">{relativeRunTime(new Date(run))}</span>
                <span className="schedule-preview-date">{new Date(run).toLocaleString(undefined, RUN_FORMAT)}</span>
              </div>
            ))
          ) : (
            <div className="schedule-preview-run">{preview.summary ?? (spec ? scheduleLabel(spec) : "")}</div>
          )}
        </div>
      )}

      <div className="schedule-picker-actions">
        <button type="button" className="schedule-picker-cancel" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="schedule-picker-done" onClick={done} disabled={problem !== null}>
          Done
        </button>
      </div>
    </div>
  );
}
