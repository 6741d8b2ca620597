import { useEffect, useState } from "react";
import type { ScheduleSpec } from "./scheduleSpec";
import type { SchedulePreview } from "./subscriptionsApi";

export const PREVIEW_DELAY_MS = 350;

const NO_PREVIEW: SchedulePreview = { runs: [], summary: null };

export type PreviewCall = (spec: ScheduleSpec) => Promise<SchedulePreview>;

export function previewKey(spec: ScheduleSpec | null): string {
  if (!spec) return "none";
  return typeof spec.interval_seconds === "number" ? `i:${spec.interval_seconds}` : (spec.cron ?? "");
}

// The next runs of what the picker shows: asked once the settings have rested
// for a moment, and only the answer for the latest settings is kept.
export function useSchedulePreview(spec: ScheduleSpec | null, onPreview: PreviewCall | undefined): SchedulePreview {
  const [preview, setPreview] = useState<SchedulePreview>(NO_PREVIEW);
  const key = previewKey(spec);
  useEffect(() => {
    setPreview(NO_PREVIEW);
    if (!spec || !onPreview) return;
    let current = true;
    const request: ScheduleSpec =
      typeof spec.interval_seconds === "number" ? { interval_seconds: spec.interval_seconds } : { cron: spec.cron };
    const timer = setTimeout(() => {
      onPreview(request).then(
        (answer) => current && setPreview(answer),
        () => current && setPreview(NO_PREVIEW),
      );
    }, PREVIEW_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
    // The key stands for the spec: a new object with the same timing asks nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, onPreview]);
  return preview;
}
