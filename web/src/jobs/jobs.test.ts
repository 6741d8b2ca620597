import { describe, expect, it } from "vitest";
import { jobListPath } from "../api/jobs";
import { countdownTickMs, formatCountdown, formatHistoryAge, formatRunAge, sessionAge, shortAge } from "./ages";
import { hasContent, readFrameMessage, sendMessage } from "./frameMessages";
import { jobFrameUrl, withoutToken } from "./jobFrameUrl";
import { jobDraftScope } from "./jobSheetState";
import { distinctJobAssets, jobAssetIds, jobBody, personColour, statusPill } from "./jobRecord";
import { runMark, scheduleRuns, scheduleView } from "./scheduleAsset";

const NOW = Date.parse("2026-06-15T12:00:00Z");
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const ahead = (ms: number) => new Date(NOW + ms).toISOString();

describe("jobFrameUrl", () => {
  it.each([
    { page: "v2-job", id: "job 1/2", token: "tok", search: "", want: "http://svc.test/v2-job/job%201%2F2?apiKey=tok&embed=1" },
    { page: "v2-chat", id: "scn_a", token: null, search: "", want: "http://svc.test/v2-chat/scn_a?embed=1" },
    { page: "v2-job", id: "j", token: "t", search: "?program_mode=strict", want: "http://svc.test/v2-job/j?apiKey=t&embed=1&program_mode=strict" },
    { page: "v2-job", id: "j", token: null, search: "?program_mode=", want: "http://svc.test/v2-job/j?embed=1" },
  ] as const)("$page $id with token $token and $search", ({ page, id, token, search, want }) => {
    localStorage.setItem("quenro.server", "http://svc.test");
    if (token) localStorage.setItem("quenro.token", token);
    window.history.replaceState(null, "", "/w/s" + search);
    expect(jobFrameUrl(page, id)).toBe(want);
    expect(jobFrameUrl(page, id, { withToken: false })).not.toContain("apiKey");
  });

  it.each([
    ["http://svc.test/v2-job/j?apiKey=secret&embed=1", "http://svc.test/v2-job/j?embed=1"],
    ["http://svc.test/share/job/j", "http://svc.test/share/job/j"],
    ["not a url", "not a url"],
  ])("leaves the token out of %s", (address, want) => {
    expect(withoutToken(address)).toBe(want);
  });
});

describe("frame messages", () => {
  it.each([
    [{ type: "quenro:ready" }, { type: "ready" }],
    [{ type: "quenro:jobCreated", jobId: "job_1" }, { type: "jobCreated", jobId: "job_1" }],
    [{ type: "quenro:jobCreated", jobId: 7 }, null],
    [{ type: "quenro:send", text: "x" }, null],
    ["quenro:ready", null],
    [null, null],
  ])("reads %j as %j", (data, want) => {
    expect(readFrameMessage(data)).toEqual(want);
  });

  it("sends agent and anchors only when present, and tells an empty new chat", () => {
    expect(sendMessage({ message: "hi", file_urls: ["f"], agent_id: null, anchors: [] })).toEqual({ type: "quenro:send", text: "hi", files: ["f"] });
    expect(sendMessage({ message: "hi", agent_id: "a", anchors: [{ asset_id: "x" }] })).toEqual({
      type: "quenro:send", text: "hi", files: [], agent_id: "a", anchors: [{ asset_id: "x" }],
    });
    expect([hasContent({ message: "  " }), hasContent({ message: " ", file_urls: ["f"] }), hasContent({ message: "x" })]).toEqual([false, true, true]);
  });

  it.each([
    [["job_1", true, "scn"], "job:job_1"],
    [[null, true, "scn"], "job-pending:scn"],
    [[null, true, null], null],
    [[null, false, "scn"], null],
  ] as const)("draft scope of %j is %s", ([jobId, pending, sceneId], want) => {
    expect(jobDraftScope(jobId, pending, sceneId)).toBe(want);
  });
});

describe("time texts", () => {
  it.each([
    [shortAge, ago(59_000), "59s"],
    [shortAge, ago(90_000), "1m"],
    [shortAge, ago(5 * 3_600_000 + 59 * 60_000), "5h"],
    [shortAge, ago(6 * 86_400_000), "6d"],
    [shortAge, "2025-03-02T10:00:00Z", new Date("2025-03-02T10:00:00Z").toLocaleDateString(undefined, { month: "short", day: "numeric", year: "numeric" })],
    [shortAge, "yesterday", ""],
    [sessionAge, ago(89_000), "1m"],
    [sessionAge, ago(-60_000), "0m"],
    [sessionAge, ago(90 * 60_000), "2h"],
    [sessionAge, ago(36 * 3_600_000), "2d"],
    [sessionAge, null, ""],
    [formatCountdown, ago(5_000), "now"],
    [formatCountdown, ahead(119_999), "in 119s"],
    [formatCountdown, ahead(120_000), "in 2m"],
    [formatCountdown, ahead(3_600_000), "in 1h 0m"],
    [formatCountdown, ahead(86_400_000), "in 1d 0h"],
    [formatCountdown, ahead(2 * 86_400_000 + 5 * 3_600_000 + 59_000), "in 2d 5h"],
    [formatRunAge, ago(59_000), "just now"],
    [formatRunAge, ago(61 * 60_000), "1h ago"],
    [formatRunAge, ago(49 * 3_600_000), "2d ago"],
    [formatHistoryAge, ago(-5_000), "0s ago"],
    [formatHistoryAge, ago(89_000), "1m ago"],
    [formatHistoryAge, ago(90_000), "2m ago"],
    [formatHistoryAge, ago(1.5 * 86_400_000), "2d ago"],
  ] as const)("%o of %s is %s", (format, date, want) => {
    expect(format(date as string, NOW)).toBe(want);
  });

  it.each([
    [149_000, 1_000],
    [151_000, 60_000],
    [-1_000, 1_000],
  ])("a run %i ms away ticks every %i ms", (away, tick) => {
    expect(countdownTickMs(ahead(away), NOW)).toBe(tick);
  });
});

describe("job cards", () => {
  it.each([
    [{ status: "running" }, "Running"],
    [{ status: "completed", run_status: "running" }, "Running"],
    [{ status: "cancelled", run_status: "pending" }, "Review"],
    [{ status: "failed", run_status: "awaiting_approval" }, "Review"],
    [{ status: "cancelled" }, "Failed"],
    [{ status: "completed" }, undefined],
  ])("%j shows %s", (job, label) => {
    expect(statusPill({ id: "j", ...job })?.label).toBe(label);
  });

  it("takes the affected assets unless that list is empty, one per glyph", () => {
    expect(jobAssetIds({ id: "j", affected_asset_ids: [], asset_ids: ["a", 3] })).toEqual(["a"]);
    const assets = new Map(
      [["a", "doc"], ["b", null], ["c", "star"], ["d", "star"], ["e", "doc"]].map(([id, icon]) => [id!, { id: id!, icon }]),
    );
    expect(distinctJobAssets({ id: "j", asset_ids: ["zz", "a", "b", "c", "d", "e"] }, assets).map((a) => a.id)).toEqual(["a", "c"]);
  });

  it("prefers the reply over the prompt and keeps person colours stable", () => {
    expect(jobBody({ id: "j", last_message: "  ", prompt: " Do it " })).toEqual({ kind: "prompt", text: "Do it" });
    expect(jobBody({ id: "j", last_message: "Done", prompt: "Do it" })).toEqual({ kind: "reply", text: "Done" });
    expect(personColour("Ada Lovelace")).toBe(personColour("Ada Lovelace"));
    // 31 × 65 + 66 = 2081, and 2081 mod 9 = 2.
    expect(personColour("AB")).toBe("#bf5af2");
  });
});

describe("schedules", () => {
  it.each([
    [{}, { active: true, summary: null, dot: "var(--muted, #8b949e)", lastError: null }],
    ["{not json", { active: true, summary: null, dot: "var(--muted, #8b949e)" }],
    ['{"current_status":"healthy","schedule_summary":"Daily at 9 AM"}', { dot: "#10B981", summary: "Daily at 9 AM" }],
    [{ enabled: false, current_status: "failing", last_run_status: "failed" }, { active: false, dot: "var(--muted, #8b949e)", lastError: null }],
    [{ enabled: false, disabled_reason: "quota", current_status: "failing", last_run_status: "failed" }, { dot: "#EF4444", lastError: null }],
    [{ current_status: "degraded", last_run_status: "failed", last_error: "502\nmore" }, { dot: "#F59E0B", lastError: { line: "502", full: "502\nmore" } }],
    [{ last_run_status: "failed" }, { lastError: { line: "Last run failed", full: "Last run failed" } }],
    [{ stats: { total_runs: 4 } }, { totalRuns: 4, failCount: 0 }],
  ])("fields %j read as %j", (fields, want) => {
    expect(scheduleView({ id: "s", fields })).toMatchObject(want);
  });

  it("tints by the asset's colour", () => {
    expect(scheduleView({ id: "s", color: "#ff0000" }).tint).toBe("#ff0000");
    expect(scheduleView({ id: "s", color: "00ff00" }).tint).toBe("#00ff00");
    expect(scheduleView({ id: "s" }).tint).toBe("#8B5CF6");
  });

  it("groups a schedule's runs newest first and has none without an external id", () => {
    const jobs = [
      { id: "r1", parent_job_id: "sub", created_at: "2026-01-01T00:00:00Z", status: "completed" },
      { id: "x", parent_job_id: "other", created_at: "2026-01-03T00:00:00Z" },
      { id: "r2", parent_job_id: "sub", created_at: "2026-01-02T00:00:00Z", status: "running" },
      { id: "y", created_at: "2026-01-04T00:00:00Z" },
    ];
    expect(scheduleRuns(jobs, { external_id: "sub" }).map((j) => j.id)).toEqual(["r2", "r1"]);
    expect(scheduleRuns(jobs, {})).toEqual([]);
    expect(["running", "failed", "done", "cancelled"].map((status) => runMark({ status }))).toEqual(["running", "failed", "done", "done"]);
  });
});

describe("job list queries", () => {
  it.each([
    [["scn 1", "open", 0], "/api/jobs?scene_id=scn+1&filter=open&limit=50&offset=0"],
    [["scn", "sessions", 50], "/api/jobs?scene_id=scn&filter=sessions&limit=50&offset=50"],
    [["scn", null, 0], "/api/jobs?scene_id=scn&limit=50&offset=0"],
  ] as const)("%j asks %s", ([scene, filter, offset], want) => {
    expect(jobListPath(scene, filter, offset)).toBe(want);
  });
});
