import { useMemo, useState } from "react";
import { deleteSubscription, setSubscriptionEnabled, triggerSubscription, updateSubscription } from "../schedules/subscriptionsApi";
import type { ScheduleSpec } from "../schedules/scheduleSpec";
import { textOf, type SceneAsset } from "../grid/asset";
import type { ScheduleEdit } from "../composer/scheduleEdit";
import { scheduleFields } from "./sceneRecord";

export function scheduleEditOf(asset: SceneAsset, jobId: string): ScheduleEdit {
  const fields = scheduleFields(asset);
  const schedule: ScheduleSpec = { enabled: fields.enabled !== false };
  if (typeof fields.cron === "string") schedule.cron = fields.cron;
  if (typeof fields.interval_seconds === "number") schedule.interval_seconds = fields.interval_seconds;
  if (Array.isArray(fields.anchors)) schedule.anchors = fields.anchors as ScheduleSpec["anchors"];
  if (typeof fields.run_as === "string") schedule.run_as = fields.run_as;
  return { jobId, title: textOf(asset.name), prompt: textOf(fields.prompt), schedule };
}

export function deleteQuestion(asset: SceneAsset): string {
  return `Delete "${textOf(asset.name)}"? This stops all future runs.`;
}

interface Deps {
  schedules: SceneAsset[];
  refresh: () => Promise<void>;
  setError: (error: string | null) => void;
  pulse: (assetId: string) => void;
}

// Every schedule action is keyed by the subscription id the asset carries;
// success refreshes the scene, failure shows its text under the header.
export function useScheduleActions({ schedules, refresh, setError, pulse }: Deps) {
  const [edit, setEdit] = useState<ScheduleEdit | null>(null);
  const [runsFor, setRunsFor] = useState<string | null>(null);

  const actions = useMemo(() => {
    const run = (call: Promise<unknown>, refreshAfterFailure = false) =>
      call.then(
        () => refresh(),
        (e: Error) => {
          setError(e.message);
          if (refreshAfterFailure) void refresh();
        },
      );
    const idOf = (asset: SceneAsset) => (asset.external_id ? String(asset.external_id) : null);
    const remove = (asset: SceneAsset) => {
      const id = idOf(asset);
      if (!id || !window.confirm(deleteQuestion(asset))) return;
      setEdit((old) => (old?.jobId === id ? null : old));
      setRunsFor((old) => (old === asset.id ? null : old));
      void run(deleteSubscription(id), true);
    };
    return {
      edit: (asset: SceneAsset) => {
        const id = idOf(asset);
        if (id) setEdit(scheduleEditOf(asset, id));
      },
      cancelEdit: () => setEdit(null),
      save: async (jobId: string, prompt: string, schedule: ScheduleSpec) => {
        try {
          await updateSubscription(jobId, prompt, schedule);
        } catch (e) {
          setError((e as Error).message);
          throw e;
        }
        setEdit(null);
        await refresh();
      },
      deleteById: (jobId: string) => {
        const asset = schedules.find((s) => s.external_id === jobId);
        if (asset) remove(asset);
      },
      togglePaused: (asset: SceneAsset) => {
        const id = idOf(asset);
        if (id) void run(setSubscriptionEnabled(id, scheduleFields(asset).enabled === false));
      },
      runNow: (asset: SceneAsset) => {
        const id = idOf(asset);
        if (!id) return;
        pulse(asset.id);
        void run(triggerSubscription(id));
      },
      remove,
      viewRuns: (asset: SceneAsset) => setRunsFor(asset.id),
      closeRuns: () => setRunsFor(null),
    };
  }, [schedules, refresh, setError, pulse]);

  return { ...actions, editing: edit, runsFor };
}
