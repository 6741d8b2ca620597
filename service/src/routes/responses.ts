import type { Handler, RequestContext, Router } from "../http/router.ts";
import { HttpError, badRequest, notFound } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson, type JsonObject } from "../http/io.ts";
import { isObject, refuseUnknownKeys, requiredText } from "../http/fields.ts";
import type { ChatJob, ChatResponse, ReceivedRequest } from "../chat/job.ts";
import { startEventStream } from "../chat/sse.ts";
import { AGENTS } from "../agents/index.ts";
import type { User } from "../state/model.ts";

const ERROR_TYPES: Record<number, string> = {
  400: "invalid_request_error",
  401: "authentication_error",
  404: "not_found_error",
  409: "conflict_error",
};

// The chat answers failures as the hosted service does: a JSON body with the
// message and a type.
function chatRoute(handler: Handler): Handler {
  return async (ctx) => {
    try {
      await handler(ctx);
    } catch (error) {
      if (!(error instanceof HttpError) || ctx.res.headersSent) throw error;
      sendJson(ctx.res, error.status, { error: { message: error.message, type: ERROR_TYPES[error.status] ?? "api_error" } });
    }
  };
}

// Members of a scene work on its jobs together: whoever may see a job's scene
// may follow it, go on with it and answer its steps, whoever started it. Any
// other job answers as one that does not exist.
function sceneJob(ctx: RequestContext, user: User, id: string): ChatJob {
  const job = ctx.runtime.chat.get(id);
  if (!job || !onScene(ctx, user, job)) throw notFound(`job not found: ${id}`);
  return job;
}

function sceneResponse(ctx: RequestContext, user: User, id: string): { job: ChatJob; response: ChatResponse } {
  const found = ctx.runtime.chat.byResponse(id);
  if (!found || !onScene(ctx, user, found.job)) throw notFound(`response not found: ${id}`);
  return found;
}

function onScene(ctx: RequestContext, user: User, job: ChatJob): boolean {
  const scene = ctx.runtime.store.node(job.sceneId);
  return scene !== undefined && ctx.runtime.store.canAccess(user, scene);
}

function stream(ctx: RequestContext, job: ChatJob, response: ChatResponse, afterSeq = 0): void {
  startEventStream(ctx.res, { "X-Quenro-Job-Id": job.id });
  response.follow(ctx.res, afterSeq);
}

function record(job: ChatJob, kind: ReceivedRequest["kind"], status: number, body: JsonObject): void {
  job.received.push({ kind, status, body, at: Date.now() });
  if (isObject(body.local_harness)) job.harness = body.local_harness;
}

// The one object of a tool result: {type: "function_call_output", call_id, output}.
function functionCallOutput(body: JsonObject): { callId: string; output: string } {
  const input = body.input;
  const item = Array.isArray(input) && input.length === 1 && isObject(input[0]) ? input[0] : undefined;
  if (!item || item.type !== "function_call_output" || typeof item.call_id !== "string" || typeof item.output !== "string") {
    throw badRequest("input must be a list of one function_call_output with a call_id and an output text");
  }
  return { callId: item.call_id, output: item.output };
}

// Records the answer to a call with what it got: refused with 409 while the
// run is not yet waiting for it, 404 when no such call waits.
function recordAnswer(job: ChatJob, kind: "approval" | "output", callId: string, body: JsonObject): void {
  const status = job.answerable(callId);
  record(job, kind, status, body);
  if (status === 409) throw new HttpError(409, `the run is not yet waiting for an answer to ${callId}`);
  if (status === 404) throw notFound(`no tool call ${callId} waits for an answer`);
}

export function responseRoutes(router: Router): void {
  router.add("POST", "/v1/responses", chatRoute(async (ctx) => {
    const user = requireUser(ctx);
    const body = await readJsonObject(ctx.req);
    if (body.previous_response_id !== undefined) {
      const { job } = sceneResponse(ctx, user, requiredText(body, "previous_response_id"));
      const { callId, output } = functionCallOutput(body);
      recordAnswer(job, "output", callId, body);
      stream(ctx, job, job.answer({ kind: "output", output }));
      return;
    }
    refuseUnknownKeys(body, ["stream", "input", "job_id", "scene_id", "program_mode", "local_harness"]);
    const input = requiredText(body, "input", { nonEmpty: false });
    const job =
      body.job_id !== undefined
        ? sceneJob(ctx, user, requiredText(body, "job_id"))
        : ctx.runtime.chat.create(requireScene(ctx, user, requiredText(body, "scene_id")).id, user.id);
    record(job, "turn", 200, body);
    // A turn sent while the agent still streams waits for it to pause.
    while (job.active) await job.whenIdle();
    stream(ctx, job, job.turn(input));
  }));

  router.add("POST", "/v1/responses/:id/approve_tool", chatRoute(async (ctx) => {
    const user = requireUser(ctx);
    const { job } = sceneResponse(ctx, user, ctx.params.id!);
    const body = await readJsonObject(ctx.req);
    const callId = requiredText(body, "tool_call_id");
    recordAnswer(job, "approval", callId, body);
    stream(ctx, job, job.answer({ kind: "approved" }));
  }));

  router.add("GET", "/v1/responses/:id", chatRoute((ctx) => {
    const user = requireUser(ctx);
    const { job, response } = sceneResponse(ctx, user, ctx.params.id!);
    const after = ctx.query.get("after_seq");
    const afterSeq = after === null ? 0 : Number(after);
    if (!Number.isInteger(afterSeq) || afterSeq < 0) throw badRequest(`after_seq must be a whole number, not ${after}`);
    job.reattaches.push(after === null ? null : afterSeq);
    stream(ctx, job, response, afterSeq);
  }));

  router.add("GET", "/v2/jobs/:id", chatRoute((ctx) => {
    const user = requireUser(ctx);
    sendJson(ctx.res, 200, sceneJob(ctx, user, ctx.params.id!).snapshot());
  }));
}

// Only mounted when the service runs with --test: which agent the next new
// chat gets, and what every chat has received.
export function chatTestRoutes(router: Router): void {
  router.add("POST", "/__test/chat/agent", async (ctx) => {
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["agent", "params"]);
    const agent = requiredText(body, "agent");
    if (!Object.hasOwn(AGENTS, agent)) throw badRequest(`no such agent: ${agent} (known: ${Object.keys(AGENTS).join(", ")})`);
    if (body.params !== undefined && !isObject(body.params)) throw badRequest("params must be an object");
    ctx.runtime.chat.nextAgent = agent;
    ctx.runtime.chat.nextParams = (body.params as Record<string, unknown> | undefined) ?? {};
    sendJson(ctx.res, 200, { ok: true });
  });

  router.add("GET", "/__test/chat/jobs", (ctx) => {
    sendJson(ctx.res, 200, {
      // Only the jobs a chat has spoken to: not every seeded job's conversation.
      jobs: ctx.runtime.chat.all().filter((job) => job.received.length > 0).map((job) => ({
        id: job.id,
        scene_id: job.sceneId,
        agent: job.agentName,
        status: job.status,
        harness: job.harness,
        requests: job.received,
        reattaches: job.reattaches,
      })),
    });
  });
}
