import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { reset, useService } from "./helpers.ts";

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

const SCENE_KEYS = ["id", "slug", "name", "description", "icon_name", "tint", "is_visible_to_org", "notify_on_complete", "settings"];

describe("worlds and scenes", () => {
  it("lists only the worlds the caller belongs to, with the record keys the app reads", async () => {
    const worlds = (await h.call("/api/worlds", { token: ada })).json;
    assert.deepEqual(worlds.map((w: any) => w.slug), ["northwind-labs", "harbor-studio"]);
    for (const key of SCENE_KEYS) assert.ok(key in worlds[0], key);
    assert.equal(typeof worlds[0].settings.requireApproval, "boolean");

    const grace = await h.signIn("grace@example.com");
    assert.deepEqual((await h.call("/api/worlds", { token: grace })).json.map((w: any) => w.id), ["wld_northwind"]);
    // Another world's scenes are not found rather than forbidden.
    assert.equal((await h.call("/api/scenes/wld_harbor/children", { token: grace })).status, 404);
  });

  it("answers children the same for encoded and unencoded ids, and a scene's own child scenes", async () => {
    const plain = await h.call("/api/scenes/wld_northwind/children", { token: ada });
    const encoded = await h.call("/api/scenes/wld%5Fnorthwind/children", { token: ada });
    assert.deepEqual(plain.json.map((s: any) => s.name), ["Spring launch", "Press kit", "Customer research", "Launch retro"]);
    assert.deepEqual(encoded.json, plain.json);
  });

  // The sidebar lists a world's scenes only, so a scene seeded under another
  // scene could be found by search but never opened from a list.
  it("seeds every scene directly under its world", async () => {
    for (const world of (await h.call("/api/worlds", { token: ada })).json) {
      for (const scene of (await h.call(`/api/scenes/${world.id}/children`, { token: ada })).json) {
        assert.equal(scene.parent_id, world.id);
        assert.deepEqual((await h.call(`/api/scenes/${scene.id}/children`, { token: ada })).json, [], `${scene.name} has child scenes`);
      }
    }
  });

  it("creates a world and a scene in it, with unique slugs", async () => {
    const world = await h.call("/api/worlds", { method: "POST", token: ada, body: { name: "Field Notes", iconName: "leaf", tint: "22c55e" } });
    assert.equal(world.status, 201);
    assert.equal(world.json.slug, "field-notes");
    assert.equal(world.json.icon_name, "leaf");
    assert.ok((await h.call("/api/worlds", { token: ada })).json.some((w: any) => w.id === world.json.id));

    const body = { name: "Spring Launch", parentId: "wld_northwind" };
    const scene = await h.call("/api/scenes", { method: "POST", token: ada, body });
    assert.equal(scene.status, 201);
    assert.equal(scene.json.slug, "spring-launch-2");
    assert.equal(scene.json.tint, null);
    const children = (await h.call("/api/scenes/wld_northwind/children", { token: ada })).json;
    assert.equal(children.at(-1).id, scene.json.id);

    const refused = [
      { name: "", parentId: "wld_northwind" },
      { name: "X", parentId: "wld_nowhere" },
      { name: "X", parentId: "wld_northwind", colour: "red" },
    ];
    for (const bad of refused) assert.ok([400, 404].includes((await h.call("/api/scenes", { method: "POST", token: ada, body: bad })).status));
  });

  it("applies each single change of PUT /api/scenes/{id} and answers the updated record", async () => {
    const changes = [
      { body: { name: "Spring launch 2.0" }, key: "name", value: "Spring launch 2.0" },
      { body: { description: "" }, key: "description", value: "" },
      { body: { isVisibleToOrg: false }, key: "is_visible_to_org", value: false },
      { body: { notifyOnComplete: true }, key: "notify_on_complete", value: true },
      { body: { settings: { requireApproval: true, theme: "dusk" } }, key: "settings", value: { requireApproval: true, theme: "dusk" } },
    ];
    for (const change of changes) {
      const answer = await h.call("/api/scenes/scn_launch", { method: "PUT", token: ada, body: change.body });
      assert.equal(answer.status, 200, JSON.stringify(change.body));
      assert.deepEqual(answer.json[change.key], change.value);
    }
  });

  it("refuses malformed scene changes without changing anything", async () => {
    const refused = [{}, { isArchived: false }, { settings: { theme: "dusk" } }, { isVisibleToOrg: "yes" }, { colour: "red" }];
    for (const body of refused) {
      const answer = await h.call("/api/scenes/scn_launch", { method: "PUT", token: ada, body });
      assert.equal(answer.status, 400, JSON.stringify(body));
      assert.match(answer.headers.get("content-type")!, /^text\/plain/);
    }
    const launch = (await h.call("/api/scenes/wld_northwind/children", { token: ada })).json[0];
    assert.equal(launch.is_visible_to_org, true);
    assert.deepEqual(launch.settings, { requireApproval: false });
  });

  it("hides an archived scene from its world's children", async () => {
    const answer = await h.call("/api/scenes/scn_research", { method: "PUT", token: ada, body: { isArchived: true } });
    assert.equal(answer.json.is_archived, true);
    const ids = (await h.call("/api/scenes/wld_northwind/children", { token: ada })).json.map((s: any) => s.id);
    assert.deepEqual(ids, ["scn_launch", "scn_presskit", "scn_retro"]);
  });

  it("answers a share link and the history, newest commit first", async () => {
    assert.match((await h.call("/api/scenes/scn_launch/share", { token: ada })).json.url, /^http:\/\/127\.0\.0\.1:\d+\/share\//);
    await h.call("/api/scenes/scn_launch", { method: "PUT", token: ada, body: { name: "Launch" } });
    const { commits } = (await h.call("/api/scenes/scn_launch/history?limit=40", { token: ada })).json;
    assert.equal(commits[0].message, "Changed name of Spring launch");
    assert.equal(commits[0].parentHash, commits[1].hash);
    assert.deepEqual(commits[0].actor, { type: "user", name: "Ada Lovelace", id: "usr_ada" });
    assert.ok(commits.length <= 40);
  });

  // The seed writes each scene's history out of time order (assets, jobs and
  // schedules are seeded apart); the log still reads newest first and chains.
  it("answers every seeded history newest first, each commit naming the one before it", async () => {
    for (const scene of ["scn_launch", "scn_research", "scn_studio_ops", "wld_northwind"]) {
      const { commits } = (await h.call(`/api/scenes/${scene}/history?limit=200`, { token: ada })).json;
      assert.ok(commits.length > 1, scene);
      for (let i = 1; i < commits.length; i++) {
        assert.ok(commits[i - 1].timestamp >= commits[i].timestamp, `${scene}: ${commits[i - 1].message} before ${commits[i].message}`);
        assert.equal(commits[i - 1].parentHash, commits[i].hash, scene);
      }
      assert.equal(commits.at(-1).parentHash, undefined);
    }
  });
});
