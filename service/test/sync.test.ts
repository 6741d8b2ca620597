import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { EventReader, reset, useService } from "./helpers.ts";

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

// The client's merge, as the app does it: a snapshot starts the asset list
// afresh, a change set replaces in place, appends and removes.
function merge(old: any, record: any): any {
  const next = { ...(old ?? {}) };
  const base: any[] = record.kind === "snapshot" ? [] : (old?.assets ?? []);
  const map = new Map(base.map((a) => [a.id, a]));
  for (const asset of record.assets.changed) map.set(asset.id, asset);
  for (const id of record.assets.removed) map.delete(id);
  next.assets = [...map.values()];
  if ("scene" in record) Object.assign(next, record.scene);
  for (const key of ["members", "jobs", "jobCounts"]) if (key in record) next[key] = record[key];
  if ("children" in record) next.scenes = record.children;
  next.state_hash = record.head;
  return next;
}

const fetchSync = async (since?: string) =>
  (await h.call(`/api/scenes/scn_launch/fetch${since ? `?since=${encodeURIComponent(since)}` : ""}`, { token: ada })).json;

const addNote = (name: string) =>
  h.call("/api/scenes/scn_launch/assets", { method: "POST", token: ada, body: { name, description: "", type: "quenro/note", externalId: "" } });

describe("scene sync", () => {
  it("answers a snapshot with every part of the scene", async () => {
    const record = await fetchSync();
    assert.equal(record.v, 1);
    assert.equal(record.kind, "snapshot");
    assert.equal(typeof record.head, "string");
    assert.deepEqual(record.assets.removed, []);
    assert.equal(record.assets.changed.filter((a: any) => a.type !== "quenro/schedule").length, 6);
    assert.equal(record.scene.name, "Spring launch");
    assert.deepEqual(record.children, []);
    assert.ok(record.members.some((m: any) => m.role === "owner"));
    assert.deepEqual(new Set(record.jobs.map((j: any) => j.status)), new Set(["running", "awaiting_approval", "completed", "failed"]));
    assert.deepEqual(Object.keys(record.jobCounts).sort(), ["activity", "archived", "blocked", "done", "open"]);
  });

  it("brings a cached copy up to date with change sets, matching a fresh snapshot", async () => {
    const cached = merge(undefined, await fetchSync());
    const unchanged = await fetchSync(cached.state_hash);
    assert.deepEqual(unchanged, { v: 1, kind: "changes", head: cached.state_hash, assets: { changed: [], removed: [] } });

    const note = (await addNote("Retro notes")).json;
    await h.call("/api/scenes/scn_launch/assets/ast_launch_photos", { method: "DELETE", token: ada });
    await h.call("/api/scenes/scn_launch/assets/ast_launch_brief", { method: "PUT", token: ada, body: { view_config: { widget_size: "row" } } });
    await h.call("/api/scenes/scn_launch", { method: "PUT", token: ada, body: { name: "Launch week" } });

    const changes = await fetchSync(cached.state_hash);
    assert.equal(changes.kind, "changes");
    assert.deepEqual(changes.assets.changed.map((a: any) => a.id).sort(), ["ast_launch_brief", note.id].sort());
    assert.deepEqual(changes.assets.removed, ["ast_launch_photos"]);
    assert.equal(changes.scene.name, "Launch week");
    assert.ok(!("members" in changes) && !("jobs" in changes));

    const updated = merge(cached, changes);
    const fresh = merge(undefined, await fetchSync());
    assert.deepEqual(new Set(updated.assets.map((a: any) => a.id)), new Set(fresh.assets.map((a: any) => a.id)));
    assert.equal(updated.state_hash, fresh.state_hash);
    // A replaced asset keeps its place in the cached order.
    assert.equal(updated.assets[1].id, "ast_launch_brief");
  });

  it("answers a snapshot for a head it never gave out, also one from before a reset", async () => {
    const oldHead = (await fetchSync()).head;
    assert.equal((await fetchSync("0123456789abcdef")).kind, "snapshot");
    await reset(h);
    ada = await h.signIn();
    assert.equal((await fetchSync(oldHead)).kind, "snapshot");
  });

  it("reports a new child scene and member changes to the parent's sync", async () => {
    const head = (await fetchSync()).head;
    await h.call("/api/scenes", { method: "POST", token: ada, body: { name: "Launch party", parentId: "scn_launch" } });
    await h.call("/api/scenes/scn_launch/members", { method: "POST", token: ada, body: { email: "lin@example.com", role: "member" } });
    const changes = await fetchSync(head);
    assert.deepEqual(changes.children.map((c: any) => c.name), ["Launch party"]);
    assert.ok(changes.members.some((m: any) => m.email === "lin@example.com"));
  });
});

describe("live scene stream", () => {
  const streamUrl = (query: string) => `${h.base}/api/scenes/scn_launch/fetch/stream?${query}`;

  it("opens with a snapshot and sends a change set for each change made through the API", async () => {
    const events = await new EventReader().open(streamUrl(`token=${encodeURIComponent(ada)}`));
    try {
      assert.equal(events.status, 200);
      assert.match(events.contentType, /^text\/event-stream/);
      const first = await events.next();
      assert.equal(first.kind, "snapshot");

      const note = (await addNote("Standup")).json;
      const added = await events.next();
      assert.equal(added.v, 1);
      assert.equal(added.kind, "changes");
      assert.deepEqual(added.assets, { changed: [note], removed: [] });
      assert.notEqual(added.head, first.head);

      await h.call(`/api/scenes/scn_launch/assets/${note.id}`, { method: "DELETE", token: ada });
      const removed = await events.next();
      assert.deepEqual(removed.assets, { changed: [], removed: [note.id] });
      assert.equal(removed.head, (await fetchSync()).head);
    } finally {
      events.close();
    }
  });

  it("starts from `since` with a change set, and ignores other scenes' changes", async () => {
    const head = (await fetchSync()).head;
    await addNote("Before connecting");
    const events = await new EventReader().open(streamUrl(`token=${encodeURIComponent(ada)}&since=${head}`));
    try {
      const first = await events.next();
      assert.equal(first.kind, "changes");
      assert.deepEqual(first.assets.changed.map((a: any) => a.name), ["Before connecting"]);
      await h.call("/api/scenes/scn_research/assets", { method: "POST", token: ada, body: { name: "Elsewhere", type: "quenro/note", externalId: "" } });
      await addNote("After");
      assert.deepEqual((await events.next()).assets.changed.map((a: any) => a.name), ["After"]);
    } finally {
      events.close();
    }
  });

  it("refuses a missing or wrong token, and ends open streams on reset", async () => {
    for (const query of ["", "token=qk_wrong"]) {
      const res = await fetch(streamUrl(query));
      assert.equal(res.status, 401);
      assert.equal(await res.text(), "missing or invalid token");
    }
    const events = await new EventReader().open(streamUrl(`token=${encodeURIComponent(ada)}`));
    await events.next();
    assert.deepEqual((await h.call("/__test/streams")).json, { open: 1 });
    await reset(h);
    assert.equal(await events.ended(), true);
    assert.deepEqual((await h.call("/__test/streams")).json, { open: 0 });
  });
});
