import type { Router } from "../http/router.ts";
import { badRequest } from "../http/errors.ts";
import { readJsonObject, sendJson } from "../http/io.ts";
import { refuseUnknownKeys } from "../http/fields.ts";
import { scheduleClock } from "../schedule/clock.ts";
import { runDueSchedules } from "../schedule/runs.ts";
import { framePages, type ReadyMode } from "./jobsFrameState.ts";

const READY_MODES: ReadyMode[] = ["now", "twice", "after-load", "never"];

// Only mounted when the service runs with --test.
export function jobsTestControlRoutes(router: Router): void {
  // What the framed job pages loaded and were sent.
  router.add("GET", "/__test/job-frames", (ctx) => {
    const { loads, sends, ready } = framePages(ctx.runtime.store);
    sendJson(ctx.res, 200, { ready, loads, sends });
  });

  // When the pages say "quenro:ready": at once, twice, a little after their load, or never.
  router.add("PUT", "/__test/job-frames", async (ctx) => {
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["ready"]);
    if (!READY_MODES.includes(body.ready as ReadyMode)) throw badRequest(`ready must be one of ${READY_MODES.join(", ")}`);
    framePages(ctx.runtime.store).ready = body.ready as ReadyMode;
    sendJson(ctx.res, 200, { ok: true });
  });

  // Moves the schedules' clock forward (or to a moment) and runs every
  // schedule whose time has come.
  router.add("POST", "/__test/clock", async (ctx) => {
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["advance_ms", "now"]);
    const clock = scheduleClock(ctx.runtime.store);
    if (body.advance_ms !== undefined) {
      if (typeof body.advance_ms !== "number" || !Number.isFinite(body.advance_ms) || body.advance_ms < 0) {
        throw badRequest("advance_ms must be a number of at least 0");
      }
      clock.advance(body.advance_ms);
    } else if (typeof body.now === "string" && !Number.isNaN(Date.parse(body.now))) {
      clock.set(Date.parse(body.now));
    } else {
      throw badRequest("give advance_ms or now (a date-time text)");
    }
    const now = clock.now();
    const runs = runDueSchedules(ctx.runtime.store, now);
    sendJson(ctx.res, 200, { now: new Date(now).toISOString(), runs: runs.map((r) => ({ id: r.id, parent_job_id: r.parent_job_id })) });
  });
}
