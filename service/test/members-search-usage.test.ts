import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { reset, useService } from "./helpers.ts";

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

describe("members", () => {
  it("lists members with every key the sheet reads", async () => {
    const members = (await h.call("/api/scenes/wld_northwind/members", { token: ada })).json;
    for (const key of ["id", "name", "github_username", "email", "avatar_url", "role", "joined_at", "invited_at"]) {
      assert.ok(key in members[0], key);
    }
    assert.deepEqual(members.map((m: any) => m.role), ["owner", "member", "member"]);
  });

  it("invites by e-mail or GitHub account and removes anyone but the owner", async () => {
    const path = "/api/scenes/wld_northwind/members";
    const byEmail = await h.call(path, { method: "POST", token: ada, body: { email: "lin@example.com", role: "member" } });
    assert.equal(byEmail.status, 201);
    assert.equal(byEmail.json.email, "lin@example.com");
    assert.equal(byEmail.json.joined_at, null);
    const byGithub = await h.call(path, { method: "POST", token: ada, body: { githubId: 583231, githubUsername: "octocat", name: "octocat", role: "member" } });
    assert.equal(byGithub.json.github_username, "octocat");
    assert.equal((await h.call(path, { method: "POST", token: ada, body: { email: "LIN@example.com", role: "member" } })).status, 409);
    assert.equal((await h.call(path, { method: "POST", token: ada, body: { email: "x@example.com", role: "owner" } })).status, 400);

    const removed = await h.call(`${path}/${encodeURIComponent(byEmail.json.id)}`, { method: "DELETE", token: ada });
    assert.deepEqual(removed.json, { ok: true });
    const owner = await h.call(`${path}/mem_nw_ada`, { method: "DELETE", token: ada });
    assert.equal(owner.status, 403);
    assert.equal(owner.text, "The owner cannot be removed");
    const left = (await h.call(path, { token: ada })).json.map((m: any) => m.name);
    assert.deepEqual(left, ["Ada Lovelace", "Grace Hopper", "Katherine Johnson", "octocat"]);
  });

  it("searches GitHub users and answers suggestions", async () => {
    const users = (await h.call("/api/github/users/search?q=oct&limit=8", { token: ada })).json;
    assert.deepEqual(users.map((u: any) => u.login), ["octocat"]);
    assert.deepEqual(Object.keys(users[0]).sort(), ["avatarUrl", "id", "login", "type"]);
    const { suggestions } = (await h.call("/api/github/suggestions", { token: ada })).json;
    assert.deepEqual(Object.keys(suggestions[0]).sort(), ["avatarUrl", "login", "source"]);
  });
});

describe("search", () => {
  it("finds scenes, assets, jobs and messages with where each leads", async () => {
    const results = (await h.call(`/api/search?q=${encodeURIComponent("launch")}`, { token: ada })).json;
    const kinds = new Set(results.map((r: any) => r.kind));
    assert.deepEqual(kinds, new Set(["scene", "asset", "job"]));
    const messages = (await h.call("/api/search?q=podcasts", { token: ada })).json.filter((r: any) => r.kind === "message");
    assert.deepEqual(messages.map((r: any) => r.navigate.param), [{ name: "job", value: "job_digest" }]);
    const checklist = results.find((r: any) => r.id === "ast_launch_checklist");
    assert.deepEqual(checklist.navigate, { worldSlug: "northwind-labs", sceneSlug: "spring-launch", param: { name: "asset", value: "ast_launch_checklist" } });
    assert.equal(new Set(results.map((r: any) => r.id)).size, results.length);
  });

  it("finds nothing for an empty query nor in worlds the caller does not belong to", async () => {
    assert.deepEqual((await h.call("/api/search?q=", { token: ada })).json, []);
    const grace = await h.signIn("grace@example.com");
    assert.deepEqual((await h.call("/api/search?q=moodboard", { token: grace })).json, []);
    assert.equal((await h.call("/api/search?q=moodboard", { token: ada })).json.length, 1);
  });
});

describe("usage", () => {
  it("answers the usage record, a world's being the sum over its scenes", async () => {
    const usage = async (scope: string, id: string, period = "month") =>
      (await h.call(`/api/usage?scope=${scope}&id=${id}&period=${period}&breakdown=all`, { token: ada })).json;
    const world = await usage("org", "wld_northwind");
    assert.deepEqual(Object.keys(world.totals).sort(), ["estimatedCost", "hasEstimates", "inputTokens", "outputTokens", "requestCount"]);
    assert.equal(world.byDay.length, 30);
    assert.match(world.byDay[0].date, /^\d{4}-\d{2}-\d{2}$/);
    assert.ok(Array.isArray(world.byProvider[0].accounts) && Array.isArray(world.byModel));
    const scene = await usage("scene", "scn_launch");
    assert.ok(world.totals.estimatedCost > scene.totals.estimatedCost);
    assert.equal((await usage("scene", "scn_launch", "day")).byDay.length, 1);
  });

  // The sheet lists the first 14 days of the answer: they run back from today.
  it("lists the days of a period from today back, one each", async () => {
    const dayOf = (ms: number) => new Date(ms).toISOString().slice(0, 10);
    const before = dayOf(Date.now());
    const { byDay } = (await h.call("/api/usage?scope=org&id=wld_northwind&period=month&breakdown=all", { token: ada })).json;
    assert.ok([before, dayOf(Date.now())].includes(byDay[0].date), `${byDay[0].date} is not today`);
    const first = Date.parse(byDay[0].date);
    assert.deepEqual(byDay.map((d: { date: string }) => d.date), byDay.map((_: unknown, i: number) => dayOf(first - i * 86_400_000)));
  });

  it("refuses an unknown scope or period", async () => {
    for (const query of ["scope=team&id=wld_northwind&period=month", "scope=org&id=wld_northwind&period=year"]) {
      assert.equal((await h.call(`/api/usage?${query}&breakdown=all`, { token: ada })).status, 400, query);
    }
  });
});

describe("icon suggestion", () => {
  it("suggests by the words of the name and nothing for a name it cannot place", async () => {
    const suggest = async (name: string, type = "scene") =>
      await h.call("/api/suggest-icon", { method: "POST", token: ada, body: { name, type } });
    assert.deepEqual((await suggest("Autumn launch")).json, { icon: "megaphone", tint: "f97316" });
    assert.deepEqual((await suggest("Zebra", "organization")).json, {});
    assert.equal((await suggest("Zebra", "team")).status, 400);
  });
});
