import type { Store, Commit } from "../state/store.ts";
import type { SceneNode } from "../state/model.ts";
import { jobCounts as countJobs } from "../routes/jobsFilters.ts";

// A sync record brings a client from the head it knows to the scene's head
// now: a snapshot when it knows none (or one this service never gave out),
// else a change set. Both asset lists are always present.
export interface SyncRecord {
  v: 1;
  kind: "snapshot" | "changes";
  head: string;
  assets: { changed: unknown[]; removed: string[] };
  scene?: unknown;
  members?: unknown[];
  jobs?: unknown[];
  jobCounts?: unknown;
  children?: unknown[];
}

export function syncRecord(store: Store, node: SceneNode, since: string | null): SyncRecord {
  const commits = since ? store.commitsSince(node.id, since) : undefined;
  return commits ? changeSet(store, node, commits) : snapshot(store, node);
}

function snapshot(store: Store, node: SceneNode): SyncRecord {
  return {
    v: 1,
    kind: "snapshot",
    head: store.head(node.id),
    assets: { changed: store.assets(node.id), removed: [] },
    scene: sceneFields(node),
    members: store.members(node.id),
    jobs: store.jobs(node.id),
    jobCounts: jobCounts(store, node.id),
    children: store.children(node.id),
  };
}

function changeSet(store: Store, node: SceneNode, commits: Commit[]): SyncRecord {
  const touched = new Set(commits.flatMap((c) => c.assets));
  const changed = [];
  const removed = [];
  for (const id of touched) {
    const asset = store.asset(node.id, id);
    if (asset) changed.push(asset);
    else removed.push(id);
  }
  const record: SyncRecord = { v: 1, kind: "changes", head: store.head(node.id), assets: { changed, removed } };
  if (commits.some((c) => c.scene)) record.scene = sceneFields(node);
  if (commits.some((c) => c.members)) record.members = store.members(node.id);
  if (commits.some((c) => c.jobs)) {
    record.jobs = store.jobs(node.id);
    record.jobCounts = jobCounts(store, node.id);
  }
  if (commits.some((c) => c.children)) record.children = store.children(node.id);
  return record;
}

export function sceneFields(node: SceneNode): SceneNode {
  return { ...node, settings: { ...node.settings } };
}

export function jobCounts(store: Store, sceneId: string) {
  return countJobs(store.jobs(sceneId));
}
