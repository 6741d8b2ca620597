import "./scene.css";
import { useCallback, useEffect, useMemo, useState } from "react";
import { prefetchIntegrations } from "../api/integrations";
import { getServerUrl, getToken } from "../api/session";
import { createSubscription } from "../schedules/subscriptionsApi";
import type { SceneRecord } from "../api/sync";
import { AssetSheet } from "../assetSheet/AssetSheet";
import { isWebWidgetType } from "../widgets/webWidget";
import { AssetGrid } from "../grid/AssetGrid";
import type { SceneAsset } from "../grid/asset";
import type { SceneNode } from "../api/resources";
import { MembersSheet } from "../sheets/MembersSheet";
import { SettingsSheet } from "../sheets/SettingsSheet";
import { UsageSheet } from "../sheets/UsageSheet";
import { readQueryParam, setQueryParam, useQueryParam } from "../view/viewState";
import { namedAnchors, toggleAnchor, type Anchor, type AnchorToggle } from "./anchors";
import { EmptyScene } from "./EmptyScene";
import { JobsSection } from "./JobsSection";
import { AddAssetsSheet } from "../integrations/AddAssetsSheet";
import { AllJobsSheet } from "../jobs/AllJobsSheet";
import { HistorySheet } from "../jobs/HistorySheet";
import { JobSheet } from "../jobs/JobSheet";
import type { JobCounts } from "../jobs/jobRecord";
import { ScheduleRunsSheet } from "../jobs/ScheduleRunsSheet";
import type { PendingJob } from "../jobs/useJobFrame";
import { SceneHeader } from "./SceneHeader";
import { WorkspaceComposer } from "../composer/WorkspaceComposer";
import type { ComposerMessage } from "../composer/composerMessage";
import { SceneSkeleton } from "./SceneSkeleton";
import { SceneUploads } from "./SceneUploads";
import { SchedulesSection } from "./SchedulesSection";
import { jobsOf, jobStats, scheduleAssets, shownJobs, visibleAssets } from "./sceneRecord";
import { useAssetEdits } from "./useAssetEdits";
import { useRunPulses } from "./useRunPulses";
import { useScheduleActions } from "./useScheduleActions";
import { useSceneRecord } from "./useSceneRecord";
import { useShareLink } from "./useShareLink";

export interface ScenePaneProps {
  sceneId: string;
  worldId?: string;
  // The demo's sample scene: shown as it is, never loaded.
  fixture?: SceneRecord;
  onOpenSidebar?: () => void;
  // A change saved in the scene's settings, for the lists that show the scene.
  onSceneUpdated?: (scene: SceneNode) => void;
}

export function ScenePane({ sceneId, worldId, fixture, onOpenSidebar, onSceneUpdated }: ScenePaneProps) {
  const record = useSceneRecord(sceneId, fixture);
  const { scene, error, setError, refresh, update } = record;
  const [selectMode, setSelectMode] = useState(false);
  const [selection, setSelection] = useState<Anchor[]>([]);
  const [pendingJob, setPendingJob] = useState<PendingJob | null>(null);
  const share = useShareLink(sceneId);
  const edits = useAssetEdits(sceneId, record);

  const [jobKey, setJob] = useQueryParam("job");
  const [assetKey, setAsset] = useQueryParam("asset");
  const [historyKey, setHistory] = useQueryParam("history");
  const [settingsKey, setSettings] = useQueryParam("settings");
  const [membersKey, setMembers] = useQueryParam("members");
  const [usageKey, setUsage] = useQueryParam("usage");
  const [addKey, setAdd] = useQueryParam("add");
  const [allJobsKey, setAllJobs] = useQueryParam("alljobs");

  const assets = useMemo(() => visibleAssets(scene), [scene]);
  const schedules = useMemo(() => scheduleAssets(scene), [scene]);
  const rawJobs = scene?.jobs;
  const jobs = useMemo(() => shownJobs(scene), [scene]);
  const allSceneJobs = useMemo(() => jobsOf(scene), [rawJobs]); // eslint-disable-line react-hooks/exhaustive-deps
  const stats = useMemo(() => jobStats(scene), [scene]);
  const assetById = useMemo(() => Object.fromEntries(assets.map((a) => [a.id, a])), [assets]);
  const { pulsing, pulse } = useRunPulses(allSceneJobs);
  const schedule = useScheduleActions({ schedules, refresh, setError, pulse });

  useEffect(() => {
    if (worldId) prefetchIntegrations(worldId);
  }, [worldId]);

  const onToggleAnchor = useCallback((entry: AnchorToggle) => setSelection((old) => toggleAnchor(old, entry)), []);
  const clearSelection = useCallback(() => setSelection([]), []);
  const leaveSelect = () => {
    setSelection([]);
    setSelectMode(false);
  };
  // A tap and the click after it may both ask; the sheet opens once.
  const selectAsset = useCallback((asset: SceneAsset) => {
    if (readQueryParam("asset") !== asset.id) setAsset(asset.id);
  }, [setAsset]);
  // Choosing a job in a sheet closes that sheet first.
  const selectJobFrom = (close: () => void) => (jobId: string) => {
    close();
    setJob(jobId);
  };

  const send = async (message: ComposerMessage) => {
    setError(null);
    if (!scene) return;
    const anchors = selection.length > 0 ? namedAnchors(selection) : undefined;
    if (message.schedule) {
      try {
        await createSubscription(sceneId, message.message, message.schedule);
      } catch (e) {
        setError((e as Error).message);
        throw e;
      }
      leaveSelect();
      await refresh();
      return;
    }
    setPendingJob({ message: message.message, file_urls: message.file_urls, agent_id: message.agent_id, anchors });
    leaveSelect();
  };

  const newJob = () => {
    if (!jobKey && pendingJob && pendingJob.message === "") return;
    setJob(null);
    setPendingJob({ message: "", file_urls: [] });
  };
  const jobCreated = (jobId: string) => {
    setJob(jobId);
    setPendingJob(null);
    void refresh();
  };
  const closeJob = () => {
    setJob(null);
    setPendingJob(null);
    void refresh();
  };

  const openJob = allSceneJobs.find((j) => j.id === jobKey);
  const sheetAsset = assetKey ? assets.find((a) => a.id === assetKey) : undefined;
  const runsAsset = schedule.runsFor ? (schedules.find((s) => s.id === schedule.runsFor) ?? null) : null;

  const hasBody = assets.length > 0 || jobs.length > 0;
  const sceneNode = useMemo(() => (scene ? ({ ...scene, id: sceneId, name: String(scene.name ?? "") } as SceneNode) : null), [scene, sceneId]);
  const header = (key: "search" | "history" | "settings" | "add") => setQueryParam(key, "1");

  return (
    <div className="scene-pane" data-scene-id={sceneId}>
      <SceneHeader
        name={scene ? String(scene.name ?? "") : null}
        selectMode={selectMode}
        linkCopied={share.copied}
        onOpenSidebar={onOpenSidebar}
        onOpen={header}
        onCopyLink={share.copy}
        onToggleSelect={() => setSelectMode((on) => !on)}
        showLanguages={assets.some((a) => isWebWidgetType(a.type))}
      />
      {error && <div className="error pad">{error}</div>}
      <SceneUploads serverUrl={getServerUrl()} token={getToken()} sceneId={sceneId} enabled={!fixture} onAdded={() => void refresh()}>
        <div className="pane-body">
          {!scene && !error && <SceneSkeleton />}
          {scene && jobs.length > 0 && (
            <JobsSection jobs={jobs} stats={stats} assets={assets} onOpenJob={setJob} onOpenAll={setAllJobs} />
          )}
          {scene && schedules.length > 0 && (
            <SchedulesSection
              schedules={schedules}
              pulsing={pulsing}
              onEdit={schedule.edit}
              onViewRuns={schedule.viewRuns}
              onTogglePaused={schedule.togglePaused}
              onRunNow={schedule.runNow}
              onDelete={schedule.remove}
            />
          )}
          {scene && assets.length > 0 && (
            <section className="scene-section" aria-label="Assets">
              <h2 className="scene-section-head static">
                <span className="scene-section-title">Assets</span>
                <span className="scene-section-count">{assets.length}</span>
              </h2>
              <AssetGrid
                assets={assets}
                onReorder={edits.reorder}
                onSelect={selectAsset}
                onResize={edits.resize}
                onToggleInteractive={edits.setInteractive}
                onToggleHideTitle={edits.setHideTitle}
                onToggleShareLink={edits.setShareHidden}
                onRemove={edits.remove}
                selectMode={selectMode}
                selection={selection}
                onToggleAnchor={onToggleAnchor}
              />
            </section>
          )}
          {scene && !hasBody &&
            (worldId ? (
              <EmptyScene
                sceneId={sceneId}
                worldId={worldId}
                onAddAssets={() => setAdd("1")}
                onAsk={(prompt) => void send({ message: prompt, file_urls: [] })}
              />
            ) : (
              <p className="muted pad">Empty scene. Add an asset or start a job below.</p>
            ))}
        </div>
      </SceneUploads>
      <div className="scene-composer">
        <WorkspaceComposer
          sceneId={sceneId}
          orgId={worldId}
          disabled={!scene}
          draftScope={`scene:${sceneId}:new-job`}
          onSend={send}
          selection={selection}
          assetById={assetById}
          onClearSelection={clearSelection}
          editingSchedule={schedule.editing ?? undefined}
          onSaveSchedule={schedule.save}
          onCancelEditSchedule={schedule.cancelEdit}
          onDeleteSchedule={schedule.deleteById}
        />
      </div>

      <JobSheet
        jobId={jobKey}
        pendingJob={pendingJob}
        sceneId={sceneId}
        worldId={worldId}
        title={openJob ? String(openJob.title || openJob.prompt || "") || null : null}
        onClose={closeJob}
        onNewJob={newJob}
        onJobCreated={jobCreated}
      />
      <AssetSheet
        asset={sheetAsset ?? null}
        selection={selection}
        onToggleAnchor={onToggleAnchor}
        onResize={edits.resize}
        onToggleInteractive={edits.setInteractive}
        onToggleHideTitle={edits.setHideTitle}
        onToggleShareLink={edits.setShareHidden}
        onClose={() => setAsset(null)}
      />
      <HistorySheet sceneId={sceneId} open={!!historyKey} onClose={() => setHistory(null)} />
      <ScheduleRunsSheet
        schedule={runsAsset}
        jobs={allSceneJobs}
        onSelectJob={selectJobFrom(schedule.closeRuns)}
        onTogglePaused={schedule.togglePaused}
        onRunNow={schedule.runNow}
        onClose={schedule.closeRuns}
      />
      <SettingsSheet
        scene={settingsKey ? sceneNode : null}
        onUpdated={(changed) => {
          update((s) => ({ ...s, ...changed }));
          onSceneUpdated?.(changed);
        }}
        onOpenMembers={() => setMembers("1")}
        onOpenUsage={() => setUsage("1")}
        onClose={() => setSettings(null)}
      />
      <MembersSheet scene={membersKey ? sceneNode : null} onClose={() => setMembers(null)} />
      <UsageSheet scene={usageKey ? sceneNode : null} isRoot={worldId === sceneId} onClose={() => setUsage(null)} />
      <AllJobsSheet
        open={!!allJobsKey}
        sceneId={sceneId}
        initialFilter={allJobsKey === "sessions" ? "sessions" : "open"}
        counts={scene?.jobCounts as JobCounts | undefined}
        jobs={jobs}
        assets={assets}
        onSelectJob={selectJobFrom(() => setAllJobs(null))}
        onClose={() => setAllJobs(null)}
      />
      {addKey && worldId && (
        <AddAssetsSheet
          open
          worldId={worldId}
          sceneId={sceneId}
          assets={(scene?.assets as SceneAsset[] | undefined) ?? []}
          onAssetAdded={() => void refresh()}
          onAssetRemoved={() => void refresh()}
          onClose={() => setAdd(null)}
        />
      )}
    </div>
  );
}
