import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { reset, useService } from "./helpers.ts";

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

const heartbeats = async () => (await h.call("/__test/heartbeats")).json.heartbeats as any[];

describe("heartbeat endpoint", () => {
  it("records each heartbeat as received, refused ones included", async () => {
    const body = '{"hostname":"ada-laptop","site":"lab","uptime":600}';
    const sent = [
      { path: "/api/assets/ast_launch_dashboard/heartbeat", token: ada, status: 200 },
      { path: "/api/assets/ast_launch_dashboard/heartbeat", token: "qk_wrong", status: 401 },
      { path: "/api/assets/ast_unknown/heartbeat", token: ada, status: 404 },
    ];
    for (const s of sent) {
      const answer = await h.call(s.path, { method: "POST", token: s.token, body });
      assert.equal(answer.status, s.status, s.path);
    }
    const recorded = await heartbeats();
    assert.deepEqual(recorded.map((r) => [r.asset_id, r.authorized]), [
      ["ast_launch_dashboard", true], ["ast_launch_dashboard", false], ["ast_unknown", true]]);
    assert.deepEqual(recorded[0].body, { hostname: "ada-laptop", site: "lab", uptime: 600 });
    assert.equal(recorded[0].content_type, "application/json");
    // The record tells whether the token was right without holding it.
    assert.ok(!JSON.stringify(recorded).includes(ada));
  });

  it("answers a scripted status, once, and then normally again", async () => {
    const path = "/api/assets/ast_launch_dashboard/heartbeat";
    await h.call("/__test/fail", { method: "POST", body: { path, status: 503, body: "maintenance" } });
    const failed = await h.call(path, { method: "POST", token: ada, body: { hostname: "h", uptime: 1 } });
    assert.equal(failed.status, 503);
    assert.equal(failed.text, "maintenance");
    assert.equal((await h.call(path, { method: "POST", token: ada, body: { hostname: "h", uptime: 2 } })).status, 200);
  });
});

describe("scripted failures", () => {
  it("fail only the named method and path, as many times as asked", async () => {
    await h.call("/__test/fail", { method: "POST", body: { method: "GET", path: "/api/worlds", status: 500, times: 2 } });
    assert.equal((await h.call("/api/worlds", { method: "POST", token: ada, body: { name: "Ok" } })).status, 201);
    assert.equal((await h.call("/api/worlds", { token: ada })).status, 500);
    assert.equal((await h.call("/api/worlds", { token: ada })).text, "scripted failure 500");
    assert.equal((await h.call("/api/worlds", { token: ada })).status, 200);
  });

  it("are cleared by reset", async () => {
    await h.call("/__test/fail", { method: "POST", body: { path: "/api/worlds", status: 502 } });
    await reset(h);
    ada = await h.signIn();
    assert.equal((await h.call("/api/worlds", { token: ada })).status, 200);
  });
});

describe("CORS", () => {
  const cases = [
    { origin: "quenro://app", allowed: true },
    { origin: "http://127.0.0.1:5173", allowed: true },
    { origin: "http://localhost:4173", allowed: true },
    { origin: "http://localhost", allowed: true },
    { origin: "https://localhost:4173", allowed: false },
    { origin: "http://127.0.0.1.evil.example", allowed: false },
    { origin: "quenro://app.evil", allowed: false },
  ];

  it("allows the app's origin and loopback pages, exposing the headers the app reads", async () => {
    for (const { origin, allowed } of cases) {
      const answer = await h.call("/api/worlds", { token: ada, headers: { Origin: origin } });
      assert.equal(answer.headers.get("access-control-allow-origin"), allowed ? origin : null, origin);
      if (allowed) assert.match(answer.headers.get("access-control-expose-headers")!, /X-Quenro-Job-Id/);
    }
  });

  it("answers preflights for allowed origins only", async () => {
    for (const { origin, allowed } of cases) {
      const res = await fetch(`${h.base}/api/scenes/scn_launch/assets/reorder`, {
        method: "OPTIONS",
        headers: { Origin: origin, "Access-Control-Request-Method": "PUT", "Access-Control-Request-Headers": "authorization,content-type" },
      });
      assert.equal(res.status, allowed ? 204 : 403, origin);
      if (allowed) {
        assert.match(res.headers.get("access-control-allow-methods")!, /PUT/);
        assert.equal(res.headers.get("access-control-allow-headers"), "authorization,content-type");
      }
    }
  });
});
