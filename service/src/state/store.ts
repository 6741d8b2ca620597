import { createHash, randomBytes } from "node:crypto";
import type { Asset, Job, Member, SceneNode, User } from "./model.ts";
import { newToken, slugify, uniqueSlug } from "./ids.ts";

// What one change to a scene touched. The sync records and the history are
// both built from this log, so a change made through the API can never show
// in one and be missing from the other.
export interface Change {
  assets?: string[];
  scene?: boolean;
  members?: boolean;
  jobs?: boolean;
  children?: boolean;
}

export interface Actor {
  type: "user" | "agent" | "system";
  name: string;
  id: string;
}

export interface Commit {
  rev: number;
  head: string;
  parentHead: string | null;
  message: string;
  at: string;
  actor: Actor | null;
  assets: string[];
  scene: boolean;
  members: boolean;
  jobs: boolean;
  children: boolean;
}

export type ChangeListener = (sceneId: string) => void;

export class Store {
  // Heads carry this random epoch, so a head remembered from before a reset
  // (or from another run) is unknown here and earns a full snapshot.
  private readonly epoch = randomBytes(8).toString("hex");
  private readonly users = new Map<string, User>();
  private readonly tokens = new Map<string, string>();
  private readonly nodes = new Map<string, SceneNode>();
  private readonly assetsByScene = new Map<string, Map<string, Asset>>();
  private readonly membersByScene = new Map<string, Member[]>();
  private readonly jobsByScene = new Map<string, Job[]>();
  private readonly logs = new Map<string, Commit[]>();
  private readonly listeners = new Set<ChangeListener>();

  // ---- users and tokens ----

  addUser(user: User): void {
    this.users.set(user.id, user);
  }

  userByEmail(email: string): User | undefined {
    const wanted = email.trim().toLowerCase();
    for (const user of this.users.values()) if (user.email.toLowerCase() === wanted) return user;
    return undefined;
  }

  user(id: string): User | undefined {
    return this.users.get(id);
  }

  issueToken(userId: string): string {
    const token = newToken();
    this.tokens.set(token, userId);
    return token;
  }

  userForToken(token: string): User | undefined {
    const id = this.tokens.get(token);
    return id === undefined ? undefined : this.users.get(id);
  }

  // ---- scenes and worlds ----

  addNode(node: SceneNode): void {
    this.nodes.set(node.id, node);
    this.assetsByScene.set(node.id, new Map());
    this.membersByScene.set(node.id, []);
    this.jobsByScene.set(node.id, []);
    this.logs.set(node.id, []);
  }

  node(id: string): SceneNode | undefined {
    return this.nodes.get(id);
  }

  allNodes(): SceneNode[] {
    return [...this.nodes.values()];
  }

  worldOf(node: SceneNode): SceneNode {
    let current = node;
    while (current.parent_id !== null) {
      const parent = this.nodes.get(current.parent_id);
      if (!parent) break;
      current = parent;
    }
    return current;
  }

  canAccess(user: User, node: SceneNode): boolean {
    const world = this.worldOf(node);
    return (this.membersByScene.get(world.id) ?? []).some(
      (member) => member.email !== null && member.email.toLowerCase() === user.email.toLowerCase(),
    );
  }

  worldsFor(user: User): SceneNode[] {
    return this.allNodes().filter((n) => n.parent_id === null && !n.is_archived && this.canAccess(user, n));
  }

  children(id: string): SceneNode[] {
    return this.allNodes().filter((n) => n.parent_id === id && !n.is_archived);
  }

  freeSlug(name: string, parentId: string | null): string {
    const taken = new Set(this.allNodes().filter((n) => n.parent_id === parentId).map((n) => n.slug));
    return uniqueSlug(slugify(name), taken);
  }

  updateNode(id: string, patch: Partial<SceneNode>, actor: Actor, message: string): SceneNode {
    const node = this.mustNode(id);
    Object.assign(node, patch, { updated_at: new Date().toISOString() });
    this.commit(id, { scene: true }, message, actor);
    if (node.parent_id !== null) this.commit(node.parent_id, { children: true }, message, actor);
    return node;
  }

  createNode(node: SceneNode, owner: Member, actor: Actor): SceneNode {
    this.addNode(node);
    this.membersByScene.get(node.id)!.push(owner);
    this.commit(node.id, { scene: true, members: true }, `Created ${node.name}`, actor);
    if (node.parent_id !== null) this.commit(node.parent_id, { children: true }, `Added scene ${node.name}`, actor);
    return node;
  }

  // ---- assets ----

  assets(sceneId: string): Asset[] {
    return [...(this.assetsByScene.get(sceneId)?.values() ?? [])];
  }

  asset(sceneId: string, assetId: string): Asset | undefined {
    return this.assetsByScene.get(sceneId)?.get(assetId);
  }

  findAsset(assetId: string): Asset | undefined {
    for (const assets of this.assetsByScene.values()) {
      const asset = assets.get(assetId);
      if (asset) return asset;
    }
    return undefined;
  }

  putAsset(sceneId: string, asset: Asset): void {
    this.assetsByScene.get(sceneId)!.set(asset.id, asset);
  }

  addAsset(sceneId: string, asset: Asset, actor: Actor): Asset {
    this.putAsset(sceneId, asset);
    this.commit(sceneId, { assets: [asset.id] }, `Added ${asset.name}`, actor);
    return asset;
  }

  updateAssets(sceneId: string, updates: { id: string; patch: Partial<Asset> }[], actor: Actor, message: string): Asset[] {
    const assets = this.assetsByScene.get(sceneId)!;
    const now = new Date().toISOString();
    const changed = updates.map(({ id, patch }) => Object.assign(assets.get(id)!, patch, { updated_at: now }));
    this.commit(sceneId, { assets: changed.map((a) => a.id) }, message, actor);
    return changed;
  }

  removeAsset(sceneId: string, assetId: string, actor: Actor): void {
    const asset = this.assetsByScene.get(sceneId)!.get(assetId)!;
    this.assetsByScene.get(sceneId)!.delete(assetId);
    this.commit(sceneId, { assets: [assetId] }, `Removed ${asset.name}`, actor);
  }

  // ---- members ----

  members(sceneId: string): Member[] {
    return [...(this.membersByScene.get(sceneId) ?? [])];
  }

  putMember(sceneId: string, member: Member): void {
    this.membersByScene.get(sceneId)!.push(member);
  }

  addMember(sceneId: string, member: Member, actor: Actor): Member {
    this.putMember(sceneId, member);
    this.commit(sceneId, { members: true }, `Invited ${member.name}`, actor);
    return member;
  }

  removeMember(sceneId: string, memberId: string, actor: Actor): void {
    const list = this.membersByScene.get(sceneId)!;
    const index = list.findIndex((m) => m.id === memberId);
    const [removed] = list.splice(index, 1);
    this.commit(sceneId, { members: true }, `Removed ${removed!.name}`, actor);
  }

  // ---- jobs ----

  jobs(sceneId: string): Job[] {
    return [...(this.jobsByScene.get(sceneId) ?? [])];
  }

  putJob(sceneId: string, job: Job): void {
    this.jobsByScene.get(sceneId)!.push(job);
  }

  // New jobs come first, as the service lists them.
  addJob(sceneId: string, job: Job, actor: Actor, message: string, assets: string[] = []): Job {
    this.jobsByScene.get(sceneId)!.unshift(job);
    this.commit(sceneId, { jobs: true, assets }, message, actor);
    return job;
  }

  findJob(jobId: string): { sceneId: string; job: Job } | undefined {
    for (const [sceneId, jobs] of this.jobsByScene) {
      const job = jobs.find((j) => j.id === jobId);
      if (job) return { sceneId, job };
    }
    return undefined;
  }

  // ---- change log ----

  head(sceneId: string): string {
    const log = this.logs.get(sceneId)!;
    return log.length === 0 ? this.headFor(sceneId, 0) : log[log.length - 1]!.head;
  }

  log(sceneId: string): Commit[] {
    return [...(this.logs.get(sceneId) ?? [])];
  }

  // The commits after `head`, oldest first; undefined when the head is not
  // one of this scene's (the caller then sends a snapshot).
  commitsSince(sceneId: string, head: string): Commit[] | undefined {
    const log = this.logs.get(sceneId)!;
    if (head === this.headFor(sceneId, 0)) return log;
    const index = log.findIndex((c) => c.head === head);
    return index < 0 ? undefined : log.slice(index + 1);
  }

  // Seeding writes history without waking listeners (there are none yet).
  commit(sceneId: string, change: Change, message: string, actor: Actor | null, at = new Date().toISOString()): Commit {
    const log = this.logs.get(sceneId)!;
    const rev = log.length + 1;
    const commit: Commit = {
      rev,
      head: this.headFor(sceneId, rev),
      parentHead: log.length === 0 ? null : log[log.length - 1]!.head,
      message,
      at,
      actor,
      assets: change.assets ?? [],
      scene: change.scene ?? false,
      members: change.members ?? false,
      jobs: change.jobs ?? false,
      children: change.children ?? false,
    };
    log.push(commit);
    for (const listener of this.listeners) listener(sceneId);
    return commit;
  }

  // Seeds write each scene's history piece by piece, not in time order; this
  // puts every log in time order and links it again, as if it had been
  // written as it happened. Only for a store nobody follows yet.
  orderSeededHistory(): void {
    for (const [sceneId, log] of this.logs) {
      log.sort((a, b) => (a.at < b.at ? -1 : a.at > b.at ? 1 : a.rev - b.rev));
      log.forEach((commit, index) => {
        commit.rev = index + 1;
        commit.head = this.headFor(sceneId, commit.rev);
        commit.parentHead = index === 0 ? null : log[index - 1]!.head;
      });
    }
  }

  onChange(listener: ChangeListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private headFor(sceneId: string, rev: number): string {
    return createHash("sha256").update(`${this.epoch}:${sceneId}:${rev}`).digest("hex").slice(0, 16);
  }

  private mustNode(id: string): SceneNode {
    const node = this.nodes.get(id);
    if (!node) throw new Error(`unknown scene ${id}`);
    return node;
  }
}

export function actorOf(user: User): Actor {
  return { type: "user", name: user.name, id: user.id };
}
