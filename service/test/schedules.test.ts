import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { EventReader, signedInEachTest, useService } from "./helpers.ts";

const h = useService();
const people = signedInEachTest(h);

const create = (body: object = {}, token = people.ada) =>
  h.call("/api/subscriptions", {
    method: "POST",
    token,
    body: { graders: ["always"], scene_id: "scn_brand", stream: "timer:TZ=Europe/Berlin 0 9 * * 1-5", run: { prompt: "Post the standup notes", schedule: { cron: "TZ=Europe/Berlin 0 9 * * 1-5" } }, enabled: true, ...body },
  });

const scheduleAssets = async (scene = "scn_brand") =>
  (await h.call(`/api/scenes/${scene}/fetch`, { token: people.ada })).json.assets.changed.filter((a: any) => a.type === "quenro/schedule");

describe("schedule preview", () => {
  it("lists the next runs of a zoned cron at the zone's wall time", async () => {
    const answer = await h.call("/api/schedule/preview", { method: "POST", token: people.ada, body: { cron: "TZ=Asia/Tokyo 30 9 * * *" } });
    assert.equal(answer.status, 200);
    assert.equal(answer.json.runs.length, 5);
    for (const run of answer.json.runs) {
      const tokyo = new Intl.DateTimeFormat("en-GB", { timeZone: "Asia/Tokyo", hour: "2-digit", minute: "2-digit" }).format(new Date(run));
      assert.equal(tokyo, "09:30");
    }
    assert.ok(new Date(answer.json.runs[0]).getTime() > Date.now());
  });

  it("spaces an interval's runs by the interval", async () => {
    const { json } = await h.call("/api/schedule/preview", { method: "POST", token: people.ada, body: { interval_seconds: 900 } });
    assert.equal(new Date(json.runs[1]).getTime() - new Date(json.runs[0]).getTime(), 900_000);
  });

  for (const [timer, summary] of [
    [{ cron: "TZ=UTC 0 7 * * 1" }, "Weekly on Monday at 07:00 (UTC)"],
    [{ cron: "30 18 * * 7" }, "Weekly on Sunday at 18:30"],
    [{ cron: "0 9 * * 1,4" }, "Weekly on Monday and Thursday at 09:00"],
    [{ cron: "0 9 * * 1-3,5" }, "Weekly on Monday, Tuesday, Wednesday and Friday at 09:00"],
    [{ cron: "TZ=Europe/Berlin 0 9 * * 1-5" }, "Weekdays at 09:00 (Europe/Berlin)"],
    [{ cron: "0 10 * * 6,0" }, "Weekends at 10:00"],
    [{ cron: "0 7 * * *" }, "Every day at 07:00"],
    [{ cron: "15 8 1 * *" }, "Monthly on day 1 at 08:15"],
    [{ cron: "*/15 * * * *" }, "On the timer */15 * * * *"],
    [{ interval_seconds: 900 }, "Every 15 min"],
    [{ interval_seconds: 14400 }, "Every 4 hours"],
    [{ interval_seconds: 86400 }, "Every day"],
  ] as const) {
    it(`sums up ${JSON.stringify(timer)} as "${summary}"`, async () => {
      const { json } = await h.call("/api/schedule/preview", { method: "POST", token: people.ada, body: timer });
      assert.equal(json.summary, summary);
    });
  }

  for (const cron of ["0 9 * *", "61 9 * * *", "0 9 * * MON", "TZ=Mars/Olympus 0 9 * * *"]) {
    it(`refuses ${cron}`, async () => {
      assert.equal((await h.call("/api/schedule/preview", { method: "POST", token: people.ada, body: { cron } })).status, 400);
    });
  }
});

describe("seeded schedules", () => {
  it("count exactly the runs seeded for them, each run with its own time and outcome", async () => {
    const record = (await h.call("/api/scenes/scn_launch/fetch", { token: people.ada })).json;
    const schedules = record.assets.changed.filter((a: any) => a.type === "quenro/schedule" && a.fields.stats.total_runs > 0);
    assert.ok(schedules.length >= 2);
    for (const schedule of schedules) {
      const runs = record.jobs.filter((j: any) => j.parent_job_id === schedule.external_id);
      const { stats } = schedule.fields;
      assert.equal(runs.length, stats.total_runs, schedule.name);
      assert.equal(runs.filter((r: any) => r.status === "failed").length, stats.fail_count, schedule.name);
      assert.equal(new Set(runs.map((r: any) => r.created_at)).size, runs.length, `${schedule.name}: runs share a time`);
      assert.equal(new Set(runs.map((r: any) => r.last_message)).size, runs.length, `${schedule.name}: runs share an outcome`);
    }
  });
});

describe("subscriptions", () => {
  it("create, pause, run now and delete reach the scene's live stream", async () => {
    const events = await new EventReader().open(`${h.base}/api/scenes/scn_brand/fetch/stream?token=${encodeURIComponent(people.ada)}`);
    try {
      await events.next();
      const created = await create();
      assert.equal(created.status, 201);
      const id = created.json.id;
      const added = (await events.next()).assets.changed[0];
      assert.equal(added.id, `ast_schedule_${id}`);
      assert.equal(added.external_id, id);
      assert.equal(added.name, "Post the standup notes");
      assert.equal(added.fields.cron, "TZ=Europe/Berlin 0 9 * * 1-5");
      assert.equal(added.fields.enabled, true);
      assert.ok(Date.parse(added.fields.next_run_at) > Date.now());

      assert.equal((await h.call(`/api/subscriptions/${id}`, { method: "PATCH", token: people.ada, body: { enabled: false } })).status, 200);
      const paused = (await events.next()).assets.changed[0];
      assert.equal(paused.fields.enabled, false);
      assert.equal(paused.fields.next_run_at, null);
      assert.equal(paused.fields.cron, "TZ=Europe/Berlin 0 9 * * 1-5");

      await h.call(`/api/subscriptions/${id}`, { method: "PATCH", token: people.ada, body: { enabled: true } });
      assert.ok(Date.parse((await events.next()).assets.changed[0].fields.next_run_at) > Date.now());

      assert.equal((await h.call(`/api/subscriptions/${id}/trigger`, { method: "POST", token: people.ada, body: "{}" })).status, 200);
      const ran = await events.next();
      assert.equal(ran.jobs.filter((j: any) => j.parent_job_id === id).length, 1);
      assert.equal(ran.assets.changed[0].fields.stats.total_runs, 1);

      assert.equal((await h.call(`/api/subscriptions/${id}`, { method: "DELETE", token: people.ada })).status, 200);
      assert.deepEqual((await events.next()).assets.removed, [`ast_schedule_${id}`]);
    } finally {
      events.close();
    }
  });

  it("an edit replaces prompt and timer; an interval keeps its seconds", async () => {
    const { id } = (await create()).json;
    const edit = await h.call(`/api/subscriptions/${id}`, {
      method: "PATCH",
      token: people.ada,
      body: { stream: "timer:0 */4 * * *", run: { prompt: "Check the build", schedule: { interval_seconds: 14400 } }, enabled: true },
    });
    assert.equal(edit.status, 200);
    const [asset] = await scheduleAssets();
    // The name is the schedule's own, given when it was made; the prompt is what changed.
    assert.equal(asset.name, "Post the standup notes");
    assert.equal(asset.fields.prompt, "Check the build");
    assert.equal(asset.fields.interval_seconds, 14400);
    assert.equal(asset.fields.cron, null);
  });

  it("keeps other people's scenes and subscriptions out of reach", async () => {
    const { id } = (await create()).json;
    assert.equal((await create({}, people.grace)).status, 404);
    for (const [method, path] of [["PATCH", `/api/subscriptions/${id}`], ["POST", `/api/subscriptions/${id}/trigger`], ["DELETE", `/api/subscriptions/${id}`]]) {
      assert.equal((await h.call(path!, { method, token: people.grace, body: method === "DELETE" ? undefined : { enabled: true } })).status, 404);
    }
    assert.equal((await scheduleAssets()).length, 1);
  });

  for (const [name, body] of [
    ["a stream that is not a timer", { stream: "email:x" }],
    ["a malformed cron", { stream: "timer:0 9 * *" }],
    ["an empty prompt", { run: { prompt: " " } }],
    ["graders that are not texts", { graders: [1] }],
  ] as const) {
    it(`refuses ${name}`, async () => {
      assert.equal((await create(body)).status, 400);
      assert.equal((await scheduleAssets()).length, 0);
    });
  }
});
