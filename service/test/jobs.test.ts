import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { Script } from "node:vm";
import { EventReader, reset, useService } from "./helpers.ts";

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

const list = async (query: string) => (await h.call(`/api/jobs?${query}`, { token: ada })).json;
const counts = async (scene: string) => (await h.call(`/api/scenes/${scene}/fetch`, { token: ada })).json.jobCounts;

describe("job list", () => {
  it("answers each filter in pages of at most 50, matching the scene's counts", async () => {
    for (const scene of ["scn_launch", "scn_research"]) {
      const expected = await counts(scene);
      for (const [filter, key] of [["open", "open"], ["done", "done"], ["sessions", "activity"], ["archived", "archived"]]) {
        const seen: string[] = [];
        for (let offset = 0, more = true; more; offset += 50) {
          const page = await list(`scene_id=${scene}&filter=${filter}&limit=50&offset=${offset}`);
          assert.ok(page.jobs.length <= 50);
          seen.push(...page.jobs.map((j: any) => j.id));
          more = page.hasMore;
        }
        assert.equal(seen.length, expected[key], `${scene} ${filter}`);
        assert.equal(new Set(seen).size, seen.length);
      }
    }
    const done = await list("scene_id=scn_research&filter=done&limit=50&offset=0");
    assert.equal(done.jobs.length, 50);
    assert.equal(done.hasMore, true);
    // Summaries speak lower camel case and never list the jobs that define schedules.
    const launch = await list("scene_id=scn_launch&filter=done");
    assert.ok(launch.jobs.every((j: any) => "createdAt" in j && !String(j.id).startsWith("sub_")));
    assert.ok(launch.jobs.some((j: any) => j.parentJobId === "sub_digest"));
  });

  it("refuses a missing scene, an unknown filter and other people's scenes", async () => {
    const grace = await h.signIn("grace@example.com");
    for (const [path, token, status] of [
      ["/api/jobs?filter=open", ada, 400],
      ["/api/jobs?scene_id=scn_launch&filter=everything", ada, 400],
      ["/api/jobs?scene_id=scn_launch&offset=-1", ada, 400],
      ["/api/jobs?scene_id=scn_brand", grace, 404],
      ["/api/jobs?scene_id=scn_launch", null, 401],
    ] as const) {
      assert.equal((await h.call(path, { token })).status, status, path);
    }
  });

  it("shares a job by a link that carries no token", async () => {
    const { url } = (await h.call("/v2/jobs/job_announce/share", { token: ada })).json;
    assert.match(url, /\/share\/job\/job_announce$/);
    assert.equal((await h.call("/v2/jobs/job_nope/share", { token: ada })).status, 404);
  });
});

// The page's boot record: what it draws, before its script runs.
async function pageBoot(jobId: string, token = ada): Promise<any> {
  const page = await h.call(`/v2-job/${jobId}?apiKey=${encodeURIComponent(token)}&embed=1`);
  assert.equal(page.status, 200);
  // The page's script must at least parse, or the page shows nothing.
  assert.doesNotThrow(() => new Script(/<script>([^]*?)<\/script>/.exec(page.text)![1]!));
  return JSON.parse(/<script id="boot" type="application\/json">(.*?)<\/script>/.exec(page.text)![1]!);
}

const sceneJobs = async () => (await h.call("/api/scenes/scn_launch/fetch", { token: ada })).json.jobs as any[];

// The card's pill, by the rule the job cards follow.
function pill(job: any): string | null {
  if (job.status === "running" || job.run_status === "running") return "Running";
  if (job.run_status === "awaiting_approval" || job.run_status === "pending") return "Review";
  if (job.status === "failed" || job.status === "cancelled") return "Failed";
  return null;
}

describe("seeded jobs", () => {
  it("carry the statuses their cards are meant to show", async () => {
    const byId = new Map((await sceneJobs()).map((j) => [j.id, j]));
    const expected: [string, string | null][] = [["job_announce", "Running"], ["job_budget", "Review"], ["job_issue_sync", "Failed"], ["job_feedback", null], ["job_digest", null]];
    for (const [id, want] of expected) {
      assert.equal(pill(byId.get(id)), want, id);
    }
  });

  it("show on their pages the messages their cards count, each sent file by its name as a link", async () => {
    for (const job of (await sceneJobs()).filter((j) => j.origin === "human")) {
      const boot = await pageBoot(job.id);
      assert.equal(boot.turns.length, job.message_count, job.id);
    }
    const announce = await pageBoot("job_announce");
    assert.ok(announce.turns.length > 2);
    assert.deepEqual(announce.turns.flatMap((t: any) => t.files ?? []), [{ name: "style-guide.pdf", url: "https://files.example.com/northwind/style-guide.pdf" }]);
    assert.deepEqual(announce.turns[1].steps, [{ id: announce.turns[1].steps[0].id, title: "Read Launch brief", state: "done" }]);
    const jobs = await sceneJobs();
    assert.equal(jobs.find((j) => j.id === "job_announce").last_message, announce.turns.at(-1).text);
  });
});

describe("approvals on the job page", () => {
  // The job's starter, or another member of its scene: they work on it together.
  for (const [name, approved, email, reply, stepState, podcasts] of [
    ["approves", true, "ada@example.com", /^Done: the podcast line now has \$16,000/, "done", "$16,000"],
    ["rejects", false, "ada@example.com", /^Understood, I left the budget as it is\./, "rejected", "$12,000"],
    ["as another member of the scene, approves", true, "grace@example.com", /^Done: the podcast line now has \$16,000/, "done", "$16,000"],
  ] as const) {
    it(`${name} the waiting step through the chat's own request, and the card follows`, async () => {
      const token = await h.signIn(email);
      const boot = await pageBoot("job_budget", token);
      const waiting = boot.turns.at(-1);
      assert.equal(waiting.role, "agent");
      const step = waiting.steps.find((s: any) => s.state === "pending");
      assert.equal(step.title, "Update 2 cells in Channel budget");
      assert.match(boot.responseId, /^resp_/);

      const answer = approved
        ? await h.call(`/v1/responses/${boot.responseId}/approve_tool?stream_detail=verbose`, { method: "POST", token, body: { tool_call_id: step.id, stream: true } })
        : await h.call("/v1/responses?stream_detail=verbose", {
            method: "POST",
            token,
            body: { previous_response_id: boot.responseId, input: [{ type: "function_call_output", call_id: step.id, output: "user_declined" }], stream: true },
          });
      assert.equal(answer.status, 200);
      assert.match(answer.text, /event: response\.completed/);

      const after = await pageBoot("job_budget");
      assert.equal(after.turns.length, boot.turns.length + 1);
      assert.equal(after.turns.at(-2).steps[0].state, stepState);
      assert.match(after.turns.at(-1).text, reply);
      const job = (await sceneJobs()).find((j) => j.id === "job_budget");
      assert.deepEqual([job.status, pill(job), job.message_count], ["completed", null, after.turns.length]);
      assert.match(job.last_message, reply);
      const budget = (await h.call("/api/scenes/scn_launch/fetch", { token: ada })).json.assets.changed.find((a: any) => a.id === "ast_launch_budget");
      assert.equal(budget.widget_data.rows[0][1], podcasts, "the approved step changes the budget, a rejected one does not");
    });
  }

  it("is refused, as if it did not exist, to someone who cannot see the job's scene", async () => {
    const grace = await h.signIn("grace@example.com");
    const started = await h.call("/v1/responses?stream_detail=verbose", { method: "POST", token: ada, body: { stream: true, input: "hello", scene_id: "scn_brand" } });
    assert.equal(started.status, 200);
    const responseId = /"id":"(resp_[^"]+)"/.exec(started.text)![1]!;
    const jobId = started.headers.get("x-quenro-job-id")!;
    for (const [path, method, body] of [
      [`/v1/responses/${responseId}/approve_tool`, "POST", { tool_call_id: "call_x", stream: true }],
      ["/v1/responses", "POST", { previous_response_id: responseId, input: [{ type: "function_call_output", call_id: "call_x", output: "user_declined" }], stream: true }],
      ["/v1/responses", "POST", { stream: true, input: "me too", job_id: jobId }],
      [`/v1/responses/${responseId}`, "GET", undefined],
      [`/v2/jobs/${jobId}`, "GET", undefined],
    ] as const) {
      const answer = await h.call(path, { method, token: grace, body });
      assert.equal(answer.status, 404, `${method} ${path}`);
      assert.match(answer.json.error.message, /^(response|job) not found: /, `${method} ${path}`);
    }
  });
});

describe("framed job pages", () => {
  it("creates the job of a new chat in the scene's record and keeps its turns", async () => {
    const stream = await new EventReader().open(`${h.base}/api/scenes/scn_launch/fetch/stream?token=${ada}`);
    try {
      await stream.next();
      const created = await h.call("/v2-chat/scn_launch/jobs", {
        method: "POST",
        token: ada,
        body: { text: "Plan the </script><b>launch</b> party", files: ["https://files.example.com/a.png"], anchors: [{ asset_id: "ast_launch_brief", name: "A" }] },
      });
      assert.equal(created.status, 201);
      const jobId = created.json.jobId;
      const live = await stream.next();
      assert.equal(live.jobs[0].id, jobId);
      assert.deepEqual(live.jobs[0].asset_ids, ["ast_launch_brief"]);

      const page = await h.call(`/v2-job/${jobId}?apiKey=${ada}&embed=1`);
      assert.equal(page.status, 200);
      assert.ok(!page.text.includes("</script><b>"), "sent text cannot close the page's script");
      assert.match(page.text, /"signedIn":true/);
      const signedOut = await h.call(`/v2-job/${jobId}?embed=1`);
      assert.match(signedOut.text, /"signedIn":false/);
      assert.ok(!signedOut.text.includes("launch party"), "no turns without a token");

      const boot = JSON.parse(/<script id="boot" type="application\/json">(.*?)<\/script>/.exec(page.text)![1]!);
      assert.deepEqual(boot.turns[0].files, [{ name: "a.png", url: "https://files.example.com/a.png" }]);
      const recorded = (await h.call("/__test/job-frames")).json;
      assert.deepEqual(recorded.sends.map((s: any) => [s.page, s.id, s.files.length]), [["v2-chat", "scn_launch", 1]]);
      assert.deepEqual(recorded.loads.map((l: any) => l.page), ["v2-job", "v2-job"]);
    } finally {
      stream.close();
    }
  });

  it("refuses messages without a token, without content, or for a job the caller cannot see", async () => {
    const grace = await h.signIn("grace@example.com");
    for (const [path, token, body, status] of [
      ["/v2-chat/scn_launch/jobs", null, { text: "hi" }, 401],
      ["/v2-chat/scn_launch/jobs", ada, { text: "  ", files: [] }, 400],
      ["/v2-job/job_announce/messages", ada, { text: "hi", files: "x" }, 400],
      ["/v2-job/job_chase/messages", grace, { text: "hi" }, 404],
    ] as const) {
      assert.equal((await h.call(path, { method: "POST", token, body })).status, status, path);
    }
  });
});

describe("schedule clock", () => {
  const schedule = async (id: string) =>
    (await h.call("/api/scenes/scn_launch/fetch", { token: ada })).json.assets.changed.find((a: any) => a.external_id === id);

  it("runs each due, active schedule once per advance as a job of its scene", async () => {
    const before = await schedule("sub_triage");
    const first = (await h.call("/__test/clock", { method: "POST", body: { advance_ms: 101_000 } })).json;
    assert.deepEqual(first.runs.map((r: any) => r.parent_job_id), ["sub_triage"]);
    const after = await schedule("sub_triage");
    assert.equal(after.fields.stats.total_runs, before.fields.stats.total_runs + 1);
    assert.equal(Date.parse(after.fields.next_run_at) - Date.parse(first.now), 900_000);
    assert.equal(after.fields.last_run_status, "completed");
    const jobs = (await h.call("/api/scenes/scn_launch/fetch", { token: ada })).json.jobs;
    assert.equal(jobs[0].id, first.runs[0].id);
    assert.equal(jobs[0].origin, "schedule");

    // A jump of two days runs every active schedule once; the paused one never.
    const later = (await h.call("/__test/clock", { method: "POST", body: { advance_ms: 2 * 86_400_000 } })).json;
    assert.deepEqual(later.runs.map((r: any) => r.parent_job_id).sort(), ["sub_digest", "sub_triage"]);
    assert.equal((await schedule("sub_watch")).fields.next_run_at, null);
  });
});
