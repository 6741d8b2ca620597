import type { ServerResponse } from "node:http";
import type { Router, RequestContext } from "../http/router.ts";
import { badRequest, HttpError } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson } from "../http/io.ts";
import { optionalText, refuseUnknownKeys, requiredText } from "../http/fields.ts";
import { actorOf } from "../state/store.ts";
import { newId } from "../state/ids.ts";
import type { Job, User } from "../state/model.ts";
import { framePage } from "./jobsFramePage.ts";
import { sendHtml } from "../http/notice.ts";
import { framePages, record, turnsOf, type FrameSend, type Turn } from "./jobsFrameState.ts";
import { conversationOf, countMessages, follow } from "../chat/storeJobs.ts";
import { newId as newMessageId, type ChatJob } from "../chat/job.ts";

const MAX_TEXT = 20_000;
const MAX_FILES = 20;
const AGENT_REPLY = "On it. I'll post what I find here.";

// The framed pages of the job sheet. They are the service's own pages, so
// they read the token from `apiKey` (a frame cannot send a header).
export function jobFrameRoutes(router: Router): void {
  router.add("GET", "/v2-job/:id", (ctx) => {
    const user = pageUser(ctx);
    const found = ctx.runtime.store.findJob(ctx.params.id!);
    const visible = found && user && ctx.runtime.store.canAccess(user, ctx.runtime.store.node(found.sceneId)!);
    const state = framePages(ctx.runtime.store);
    record(state.loads, { page: "v2-job", id: ctx.params.id! });
    const conversation = visible ? conversationOf(ctx.runtime.store, ctx.runtime.chat, found.sceneId, found.job) : undefined;
    sendPage(ctx.res, framePage({
      page: "v2-job",
      jobId: ctx.params.id!,
      sceneId: visible ? found.sceneId : "",
      title: visible ? (found.job.title ?? found.job.prompt) : "Job",
      turns: conversation ? turnsOf(conversation) : [],
      responseId: conversation?.last?.id ?? null,
      ready: state.ready,
      signedIn: !!visible,
    }));
  });

  router.add("GET", "/v2-chat/:sceneId", (ctx) => {
    const user = pageUser(ctx);
    const node = ctx.runtime.store.node(ctx.params.sceneId!);
    const visible = node && user && ctx.runtime.store.canAccess(user, node);
    const state = framePages(ctx.runtime.store);
    record(state.loads, { page: "v2-chat", id: ctx.params.sceneId! });
    sendPage(ctx.res, framePage({
      page: "v2-chat",
      jobId: null,
      sceneId: ctx.params.sceneId!,
      title: visible ? `New chat · ${node.name}` : "New chat",
      turns: [],
      responseId: null,
      ready: state.ready,
      signedIn: !!visible,
    }));
  });

  router.add("POST", "/v2-chat/:sceneId/jobs", async (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user, ctx.params.sceneId!);
    const message = await readMessage(ctx, "v2-chat", node.id);
    const store = ctx.runtime.store;
    const now = new Date().toISOString();
    const job: Job = {
      id: newId("job"),
      title: message.text.split("\n")[0]!.slice(0, 80) || "New job",
      prompt: message.text,
      last_message: AGENT_REPLY,
      status: "running",
      run_status: "running",
      origin: "human",
      asset_ids: assetIdsOf(message.anchors),
      affected_asset_ids: [],
      user_name: user.name,
      agent_name: "Quenro",
      agent_icon: "sparkles",
      agent_color: "f0a500",
      message_count: 2,
      created_at: now,
      updated_at: now,
    };
    const conversation = ctx.runtime.chat.createFor(job.id, node.id, user.id);
    const reply = exchange(conversation, message);
    follow(store, conversation);
    store.addJob(node.id, job, actorOf(user), `Started ${job.title}`);
    sendJson(ctx.res, 201, { jobId: job.id, reply });
  });

  router.add("POST", "/v2-job/:id/messages", async (ctx) => {
    const user = requireUser(ctx);
    const store = ctx.runtime.store;
    const found = store.findJob(ctx.params.id!);
    if (!found) throw new HttpError(404, `job not found: ${ctx.params.id}`);
    requireScene(ctx, user, found.sceneId);
    const message = await readMessage(ctx, "v2-job", found.job.id);
    const reply = exchange(conversationOf(store, ctx.runtime.chat, found.sceneId, found.job), message);
    countMessages(found.job, ctx.runtime.chat.get(found.job.id)!);
    found.job.updated_at = new Date().toISOString();
    store.commit(found.sceneId, { jobs: true }, `Followed up on ${found.job.title ?? found.job.id}`, actorOf(user));
    sendJson(ctx.res, 200, { reply });
  });
}

// The page's own exchange: the user's message, files included, and the
// agent's short acknowledgement.
function exchange(conversation: ChatJob, message: FrameSend): Turn {
  conversation.transcript.addUser(newMessageId("msg"), message.text, message.files);
  conversation.transcript.addWhole({ id: newMessageId("msg"), role: "assistant", parts: [{ type: "text", text: AGENT_REPLY }], createdAt: new Date().toISOString() });
  return { role: "agent", text: AGENT_REPLY };
}

function pageUser(ctx: RequestContext): User | undefined {
  const key = ctx.query.get("apiKey");
  return key ? ctx.runtime.store.userForToken(key) : undefined;
}

function sendPage(res: ServerResponse, html: string): void {
  sendHtml(res, 200, html);
}

async function readMessage(ctx: RequestContext, page: FrameSend["page"], id: string): Promise<FrameSend> {
  const body = await readJsonObject(ctx.req);
  refuseUnknownKeys(body, ["text", "files", "agent_id", "anchors"]);
  const text = requiredText(body, "text", { nonEmpty: false });
  if (text.length > MAX_TEXT) throw badRequest(`text longer than ${MAX_TEXT} characters`);
  const files = body.files ?? [];
  if (!Array.isArray(files) || files.length > MAX_FILES || !files.every((f) => typeof f === "string")) {
    throw badRequest(`files must be a list of at most ${MAX_FILES} addresses`);
  }
  if (text.trim() === "" && files.length === 0) throw badRequest("a message needs text or files");
  const agentId = optionalText(body, "agent_id");
  if (body.anchors !== undefined && !Array.isArray(body.anchors)) throw badRequest("anchors must be a list when given");
  const message: FrameSend = { page, id, text, files: files as string[] };
  if (agentId !== undefined) message.agent_id = agentId;
  if (Array.isArray(body.anchors)) message.anchors = body.anchors;
  record(framePages(ctx.runtime.store).sends, message);
  return message;
}

function assetIdsOf(anchors: unknown[] | undefined): string[] {
  const ids = (anchors ?? []).map((a) => (a && typeof a === "object" ? (a as Record<string, unknown>).asset_id : undefined));
  return [...new Set(ids.filter((id): id is string => typeof id === "string"))];
}
