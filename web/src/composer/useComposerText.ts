import { useCallback, useLayoutEffect, useRef, useState } from "react";
import type { ScheduleSpec } from "../schedules/scheduleSpec";
import { readDraft, storeDraft } from "./drafts";
import { sameEdit, type ScheduleEdit } from "./scheduleEdit";

export interface ComposerText {
  text: string;
  setText: (text: string) => void;
  schedule: ScheduleSpec | null;
  setSchedule: (schedule: ScheduleSpec | null) => void;
  // After a sent message: the draft goes, and so do text and schedule.
  clearSent: () => void;
}

// The text and schedule of a composer, kept as a draft per place, and set
// aside while an existing schedule is being edited.
export function useComposerText(draftKey: string | undefined, preserveDraftOnKeyChange: boolean, editing: ScheduleEdit | null | undefined): ComposerText {
  const [text, setTextState] = useState(() => readDraft(draftKey) ?? "");
  const [schedule, setSchedule] = useState<ScheduleSpec | null>(null);
  const state = useRef({ text, schedule, draftKey, editing: null as ScheduleEdit | null, keptAside: null as { text: string; schedule: ScheduleSpec | null } | null });
  state.current.text = text;
  state.current.schedule = schedule;

  const setText = useCallback((next: string) => {
    setTextState(next);
    state.current.text = next;
    if (!state.current.editing) storeDraft(state.current.draftKey, next);
  }, []);

  useLayoutEffect(() => {
    const s = state.current;
    if (draftKey === s.draftKey) return;
    const oldKey = s.draftKey;
    s.draftKey = draftKey;
    if (s.editing) return;
    const stored = readDraft(draftKey);
    if (stored !== null) {
      setTextState(stored);
      setSchedule(null);
    } else if (preserveDraftOnKeyChange && s.text !== "") {
      storeDraft(draftKey, s.text);
      storeDraft(oldKey, "");
    } else {
      setTextState("");
      setSchedule(null);
    }
  }, [draftKey, preserveDraftOnKeyChange]);

  useLayoutEffect(() => {
    const s = state.current;
    if (sameEdit(editing ?? null, s.editing)) return;
    if (editing) {
      if (!s.keptAside) s.keptAside = { text: s.text, schedule: s.schedule };
      s.editing = editing;
      setTextState(editing.prompt);
      setSchedule(editing.schedule);
    } else {
      s.editing = null;
      const kept = s.keptAside;
      s.keptAside = null;
      setTextState(kept?.text ?? "");
      setSchedule(kept?.schedule ?? null);
    }
  }, [editing]);

  const clearSent = useCallback(() => {
    storeDraft(state.current.draftKey, "");
    setTextState("");
    setSchedule(null);
  }, []);

  return { text, setText, schedule, setSchedule, clearSent };
}
