import type { ServerResponse } from "node:http";
import { randomBytes, createHash } from "node:crypto";
import type { Agent, AgentContext, StartedCall, ToolCallSpec, ToolOutcome } from "../agents/agent.ts";
import { Transcript } from "./transcript.ts";
import { writeEvent } from "./sse.ts";

interface StreamEvent {
  seq: number;
  name: string | null;
  data: unknown;
}

export interface ReceivedRequest {
  kind: "turn" | "approval" | "output";
  status: number;
  body: Record<string, unknown>;
  // When the service had read it, in milliseconds since the epoch: a test
  // measures the client's waits between requests here, where a busy test
  // process cannot make them look shorter than they were.
  at: number;
}

export const newId = (prefix: string) => `${prefix}_${randomBytes(6).toString("hex")}`;

// One stretch of the agent's run that a single request started: its events,
// kept so that a client that lost the stream can pick up after a sequence
// number, and the streams that follow it live.
export class ChatResponse {
  readonly id = newId("resp");
  readonly messageId = newId("msg");
  readonly events: StreamEvent[] = [];
  done = false;
  private readonly followers = new Set<ServerResponse>();

  follow(res: ServerResponse, afterSeq: number): void {
    for (const event of this.events) if (event.seq > afterSeq) writeEvent(res, event.seq, event.name, event.data);
    if (this.done) {
      res.end();
      return;
    }
    this.followers.add(res);
    res.on("close", () => this.followers.delete(res));
  }

  push(event: StreamEvent): void {
    this.events.push(event);
    for (const res of this.followers) writeEvent(res, event.seq, event.name, event.data);
  }

  finish(): void {
    this.done = true;
    for (const res of this.followers) res.end();
    this.followers.clear();
  }

  drop(): void {
    for (const res of this.followers) res.destroy();
    this.followers.clear();
  }
}

interface Waiting {
  callId: string;
  ready: boolean;
  resolve(outcome: ToolOutcome): void;
}

export type JobStatus = "running" | "waiting" | "completed" | "failed";

export class ChatJob {
  readonly transcript = new Transcript();
  readonly received: ReceivedRequest[] = [];
  // The after_seq of every re-attach (null when none was given).
  readonly reattaches: (number | null)[] = [];
  readonly responses = new Map<string, ChatResponse>();
  status: JobStatus = "running";
  active: ChatResponse | null = null;
  last: ChatResponse | null = null;
  waiting: Waiting | null = null;
  harness: Record<string, unknown> | null = null;
  private seq = 0;
  private running = false;
  private idle: Promise<void> = Promise.resolve();
  private markIdle: () => void = () => {};
  // Told after every response ends, with the job's status then.
  onSettled: (job: ChatJob) => void = () => {};

  constructor(
    readonly id: string,
    readonly sceneId: string,
    readonly userId: string,
    readonly agentName: string,
    private readonly agent: Agent,
    private readonly params: Record<string, unknown>,
  ) {}

  // Resolves once no response streams, so a turn sent meanwhile waits its turn.
  whenIdle(): Promise<void> {
    return this.idle;
  }

  // A user turn. Starts the agent's run, or, while a call of the run waits
  // for its answer, lets the agent interject.
  turn(text: string): ChatResponse {
    this.transcript.addUser(newId("msg"), text);
    const response = this.open();
    const ctx = this.context(text);
    if (this.running && this.waiting) {
      void (this.agent.interject?.(ctx, text) ?? Promise.resolve(ctx.text(`Still waiting for the tool call to be answered.`)))
        .catch(() => {})
        .finally(() => this.close(response, "waiting"));
      return response;
    }
    this.running = true;
    void this.agent
      .run(ctx)
      .then(
        () => this.close(this.active, "completed"),
        (error: Error) => ctx.fail(error.message, "server_error"),
      )
      .finally(() => (this.running = false));
    return response;
  }

  // Whether an answer for this call can be taken now: 409 when the call is
  // known to wait but the stand-in is not yet ready, 404 when it is unknown.
  answerable(callId: string): 200 | 404 | 409 {
    if (this.waiting?.callId === callId && this.waiting.ready && this.active === null) return 200;
    if (this.waiting?.callId === callId || this.transcript.findCall(callId)?.status === "suspended") return 409;
    return 404;
  }

  answer(outcome: ToolOutcome): ChatResponse {
    const waiting = this.waiting!;
    this.waiting = null;
    const response = this.open();
    waiting.resolve(outcome);
    return response;
  }

  snapshot() {
    const messages = this.transcript.messages;
    const body = {
      messages,
      activeResponseId: this.active?.id ?? "",
      resumeResponseId: this.active ? "" : (this.last?.id ?? ""),
      eventSeq: this.seq,
      status: this.status,
    };
    const stateHash = createHash("sha256").update(JSON.stringify(body)).digest("hex").slice(0, 16);
    return { id: this.id, scene_id: this.sceneId, ...body, stateHash };
  }

  private open(): ChatResponse {
    const response = new ChatResponse();
    this.responses.set(response.id, response);
    this.transcript.addAssistant(response.messageId);
    this.active = response;
    this.last = response;
    this.status = "running";
    this.idle = new Promise((resolve) => (this.markIdle = resolve));
    this.emit("response.created", { response: { id: response.id, status: "in_progress" } });
    return response;
  }

  // Ends the response with `ending`, by default response.completed.
  private close(response: ChatResponse | null, status: JobStatus, ending?: { name: string | null; data: unknown }): void {
    if (response === null || this.active !== response) return;
    const { name, data } = ending ?? {
      name: "response.completed",
      data: { response: { id: response.id, status: status === "waiting" ? "requires_action" : "completed" } },
    };
    this.emit(name, data);
    this.status = status;
    this.active = null;
    response.finish();
    this.markIdle();
    this.onSettled(this);
  }

  private emit(name: string | null, data: unknown): void {
    const response = this.active;
    if (!response) return;
    const event = { seq: ++this.seq, name, data };
    if (typeof data === "object" && data !== null) this.transcript.apply(response.messageId, name, data as Record<string, unknown>);
    response.push(event);
  }

  private context(input: string): AgentContext {
    const job = this;
    return {
      input,
      params: this.params,
      harness: () => job.harness,
      text: (delta) => job.emit("response.output_text.delta", { delta }),
      reasoning: (delta) => job.emit("quenro.reasoning", { delta }),
      started(name, input = {}, decorations = {}): StartedCall {
        const call = { id: newId("call"), name };
        job.emit("quenro.tool_started", { id: call.id, name, input, ...decorations });
        return call;
      },
      completed: (call, output, decorations = {}) =>
        job.emit("quenro.tool_completed", { id: call.id, name: call.name, output, ...decorations }),
      failed: (call, error) => job.emit("quenro.tool_failed", { id: call.id, name: call.name, error }),
      declined(call) {
        const record = job.transcript.findCall(call.id);
        if (record) record.status = "rejected";
      },
      callTool: (spec) => job.suspend(spec),
      pause: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      fail(message, type) {
        const response = job.active;
        if (!response) return;
        job.emit("response.failed", { response: { id: response.id, status: "failed" }, error: { message, type: type ?? "server_error" } });
        job.status = "failed";
        job.active = null;
        response.finish();
        job.markIdle();
        job.onSettled(job);
      },
      dropStreams: () => job.active?.drop(),
      send: (name, data) => job.emit(name, data),
      end: (name, data) => job.close(job.active, "completed", { name, data }),
    };
  }

  private async suspend(spec: ToolCallSpec): Promise<{ call: StartedCall; outcome: ToolOutcome }> {
    const call = { id: newId("call"), name: spec.name };
    const event: Record<string, unknown> = { id: call.id, name: spec.name, input: spec.input ?? {} };
    if (spec.target === "client") event.target = "client";
    if (spec.targetAssetId !== undefined) event[spec.addressKey ?? "targetAssetId"] = spec.targetAssetId;
    if (spec.snakeCaseAddress !== undefined) event.target_asset_id = spec.snakeCaseAddress;
    for (const key of ["icon", "title", "effect"] as const) if (spec[key] !== undefined) event[key] = spec[key];
    const outcome = new Promise<ToolOutcome>((resolve) => {
      this.waiting = { callId: call.id, ready: false, resolve };
    });
    this.emit("quenro.tool_suspended", event);
    if (spec.holdMs) await new Promise((resolve) => setTimeout(resolve, spec.holdMs));
    this.waiting!.ready = true;
    this.close(this.active, "waiting");
    return { call, outcome: await outcome };
  }
}
