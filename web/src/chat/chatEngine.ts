import { qualifiesForAutoRun } from "../host/autoRun";
import { backoffWait, FIRST_DELAY_MS, nextDelay, sleep } from "./backoffWait";
import {
  errorFromAnswer,
  failureShown,
  isAbort,
  NO_BODY,
  NO_RESPONSE_ID,
  NO_SCENE,
  snapshotFailureKind,
  StreamClosedBeforeTerminalError,
  UnreadableSnapshotError,
} from "./errors";
import { localMessageId } from "./localMessageId";
import { MessageList } from "./messageList";
import { guardIdleStream, readChatEvents } from "./readChatEvents";
import {
  approvalBody,
  approvalUrl,
  authHeader,
  chatBody,
  newTurnBody,
  outputText,
  reattachUrl,
  responsesUrl,
  snapshotUrl,
  toolOutputBody,
} from "./requests";
import { readSnapshotAnswer, type SnapshotAnswer } from "./snapshotAnswer";
import type { ChatEvent, ChatMessage, ToolCall } from "./types";
import { isToolPart } from "./types";

export type ClientToolRunner = (call: ToolCall) => Promise<{ output?: unknown } | { error: unknown }>;

export interface ChatOptions {
  scene?: string;
  baseUrl: string;
  authToken: string;
  programMode?: string;
  localHarness?: Record<string, unknown> | null;
  clientToolTargetId?: string | null;
  clientToolNames?: readonly string[];
  onClientTool?: ClientToolRunner;
}

export interface ChatState {
  messages: ChatMessage[];
  isStreaming: boolean;
  reconnecting: boolean;
  error: string | null;
  errorType: string | null;
  // The job's messages could not be loaded; `reload` tries again.
  loadFailed: boolean;
}

type Failure = { error: string; errorType: string | null };

interface Operation {
  abort: AbortController;
}

// What a client tool or the user answered, kept until the service has taken
// it, so that a failed hand-over can be tried again without running the tool
// twice or asking the user again.
interface Delivery {
  output: string;
  status: "running" | "rejected";
}

const CONFLICT_RETRIES = 4;
const CONFLICT_STEP_MS = 300;
const REATTACH_WORTH_MS = 1_000;
// Snapshots in a row that may answer something other than a JSON object
// before the follow gives up: the waits between them (1, 2, 4 and 8 s) climb
// the back-off to its cap, long enough for a proxy's page or a restart.
const UNREADABLE_SNAPSHOT_TRIES = 5;

// One conversation with the service's agent: its message list, the turn
// being streamed, the following of a job that still runs, and the hand-over
// of approvals, rejections and client-tool results. One operation is current
// at a time; starting one supersedes the last.
export class ChatEngine {
  private state: ChatState = { messages: [], isStreaming: false, reconnecting: false, error: null, errorType: null, loadFailed: false };
  private readonly list = new MessageList();
  private readonly listeners = new Set<() => void>();
  private jobId: string | null = null;
  private responseId: string | null = null;
  private lastHash: string | null = null;
  private lastSeq: number | null = null;
  private current: Operation | null = null;
  private readonly handled = new Set<string>();
  // Calls already answered: a snapshot taken before the service took the
  // answer still shows them suspended, yet this computer must not run them.
  private readonly answered = new Set<string>();
  private readonly undelivered = new Map<string, Delivery>();
  // Calls whose answer is being offered to the service right now.
  private readonly delivering = new Set<string>();
  // The service went on with a superseded hand-over, whose stream was left
  // to the current operation's following of the job.
  private continuationUnfollowed = false;
  private life = new AbortController();

  constructor(private readonly options: () => ChatOptions) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): ChatState => this.state;

  // The owner is (again) on screen.
  attach(): void {
    if (this.life.signal.aborted) this.life = new AbortController();
  }

  // The owner went away: the current operation and every hand-over stop.
  dispose(): void {
    this.current?.abort.abort();
    this.current = null;
    this.life.abort();
  }

  send = async (text: string): Promise<void> => {
    const assistantId = localMessageId();
    const user: ChatMessage = { id: localMessageId(), role: "user", parts: text === "" ? [] : [{ type: "text", text }] };
    this.setMessages(this.list.append(user, { id: assistantId, role: "assistant", parts: [] }));
    await this.runOperation(async (op) => {
      const options = this.options();
      if (this.jobId === null && !(typeof options.scene === "string" && options.scene.trim() !== "")) throw new Error(NO_SCENE);
      const body = newTurnBody(text, this.jobId, options.scene, options.programMode);
      const answer = await this.post(options, responsesUrl(options.baseUrl), body, op.abort.signal);
      await this.takeAnswer(op, answer, assistantId);
    });
  };

  approve = async (callId: string, given?: { result?: unknown }): Promise<void> => {
    if (given !== undefined && "result" in given) return this.handOver(callId, { output: outputText(given.result), status: "running" });
    const kept = this.undelivered.get(callId);
    if (kept !== undefined) return this.deliver(callId, kept);
    const call = this.list.findCall(callId);
    if (call?.target === "client") {
      const runner = this.options().onClientTool;
      if (call.status === "suspended" && !this.handled.has(callId) && runner) {
        this.handled.add(callId);
        void this.runClientTool(call, runner);
      }
      return;
    }
    this.setMessages(this.list.updateCall(callId, (c) => withStatus(c, "running")));
    const assistantId = this.appendAssistant();
    await this.runOperation(async (op) => {
      const options = this.options();
      if (this.responseId === null) throw new Error(NO_RESPONSE_ID);
      const answer = await this.post(options, approvalUrl(options.baseUrl, this.responseId), approvalBody(callId), op.abort.signal);
      await this.takeAnswer(op, answer, assistantId);
    });
  };

  reject = (callId: string, reason = "user_declined"): Promise<void> =>
    this.deliver(callId, { output: reason, status: "rejected" });

  // The user asks for the job's messages again after they could not be loaded.
  reload = async (): Promise<void> => {
    if (this.jobId === null || this.current !== null) return;
    await this.runOperation((op) => this.followJob(op));
  };

  // Walks every call and runs, without a click, those this computer may run.
  autoRun(): void {
    const options = this.options();
    const runner = options.onClientTool;
    if (!runner || this.state.isStreaming || this.life.signal.aborted) return;
    for (const message of this.state.messages) {
      for (const part of message.parts) {
        if (!isToolPart(part)) continue;
        const call = part.tool;
        if (this.handled.has(call.id) || this.answered.has(call.id) || !qualifiesForAutoRun(call, options.clientToolTargetId, options.clientToolNames)) continue;
        this.handled.add(call.id);
        void this.runClientTool(call, runner);
      }
    }
  }

  private async runClientTool(call: ToolCall, runner: ClientToolRunner): Promise<void> {
    let delivery: Delivery;
    try {
      const answer = await runner(call);
      delivery =
        typeof answer === "object" && answer !== null && "error" in answer
          ? { output: reasonText(answer.error), status: "rejected" }
          : { output: outputText((answer as { output?: unknown } | null)?.output ?? null), status: "running" };
    } catch (failure) {
      delivery = { output: failure instanceof Error ? failure.message : String(failure), status: "rejected" };
    }
    if (this.life.signal.aborted) return;
    await this.handOver(call.id, delivery);
  }

  // An answer of this computer's or of the user's own (the answers to the
  // agent's questions) is kept until the service has taken it, so that a
  // plain approval offers it again instead of asking for it once more.
  private handOver(callId: string, delivery: Delivery): Promise<void> {
    if (!this.delivering.has(callId)) this.undelivered.set(callId, delivery);
    return this.deliver(callId, delivery);
  }

  // Hands a result or a rejection to the service. Once started, the hand-over
  // is finished even when a later operation supersedes this one: the service
  // waits for it, and nobody would send it again. Only its stream belongs to
  // the operation. A call is offered one answer at a time: while the service
  // refuses the first with 409, a snapshot shows the call waiting again, and
  // a second answer given then would be refused once the first was taken.
  private async deliver(callId: string, delivery: Delivery): Promise<void> {
    if (this.delivering.has(callId)) return;
    this.delivering.add(callId);
    this.answered.add(callId);
    this.setMessages(this.list.updateCall(callId, (c) => withStatus(c, delivery.status)));
    const assistantId = this.appendAssistant();
    await this.runOperation(async (op) => {
      let answer: Response;
      try {
        if (this.responseId === null) throw new Error(NO_RESPONSE_ID);
        answer = await this.postOutput(this.options(), toolOutputBody(this.responseId, callId, delivery.output));
        if (!answer.ok) throw await errorFromAnswer(answer);
      } catch (error) {
        if (!isAbort(error, this.life.signal)) this.deliveryFailed(callId, error);
        throw error;
      } finally {
        this.delivering.delete(callId);
      }
      this.undelivered.delete(callId);
      if (this.current === op) return this.takeAnswer(op, answer, assistantId);
      // Superseded: a newer operation follows the job. When that one has
      // already ended, nobody would, so this answer is taken up again.
      if (this.current === null && !this.life.signal.aborted) return void this.runOperation((next) => this.takeAnswer(next, answer, assistantId));
      this.continuationUnfollowed = true;
      void answer.body?.cancel().catch(() => {});
    });
  }

  private deliveryFailed(callId: string, error: unknown): void {
    const deliveryError = failureShown(error).error;
    this.setMessages(this.list.updateCall(callId, (c) => ({ ...c, status: "suspended", deliveryError })));
  }

  // The service answers 409 while it is not yet waiting for the result, so
  // the same result is offered a few more times, each wait a little longer.
  private async postOutput(options: ChatOptions, body: Record<string, unknown>): Promise<Response> {
    const signal = this.life.signal;
    for (let retry = 0; ; retry++) {
      const answer = await this.post(options, responsesUrl(options.baseUrl), body, signal);
      if (answer.status !== 409 || retry >= CONFLICT_RETRIES || signal.aborted) return answer;
      void answer.body?.cancel().catch(() => {});
      await sleep(CONFLICT_STEP_MS * (retry + 1));
      signal.throwIfAborted();
    }
  }

  private post(options: ChatOptions, url: string, body: Record<string, unknown>, signal: AbortSignal): Promise<Response> {
    return fetch(url, {
      method: "POST",
      headers: { ...authHeader(options), "Content-Type": "application/json" },
      body: chatBody(options, body),
      signal,
    });
  }

  private async takeAnswer(op: Operation, answer: Response, targetId: string): Promise<void> {
    if (!answer.ok) throw await errorFromAnswer(answer);
    const jobId = answer.headers.get("X-Quenro-Job-Id");
    if (jobId) this.jobId = jobId;
    if (!answer.body) throw new Error(NO_BODY);
    if (!(answer.headers.get("content-type") ?? "").includes("text/event-stream")) {
      void answer.body.cancel().catch(() => {});
      if (this.jobId !== null) await this.followJob(op);
      return;
    }
    let terminal = false;
    try {
      terminal = await this.readStream(op, answer.body, targetId, true);
    } catch (error) {
      // A broken stream is a stream that ended early.
      if (isAbort(error, op.abort.signal)) throw error;
    }
    if (this.jobId === null) {
      if (!terminal) throw new StreamClosedBeforeTerminalError();
      return;
    }
    // Also after a terminal event, so the list ends up as the service's own.
    await this.followJob(op);
  }

  private readStream(op: Operation, body: ReadableStream<Uint8Array>, targetId: string, keepErrors: boolean): Promise<boolean> {
    return readChatEvents(
      guardIdleStream(body),
      (events) => {
        if (this.current === op) this.applyEvents(events, targetId, keepErrors);
      },
      op.abort.signal,
    );
  }

  private applyEvents(events: ChatEvent[], targetId: string, keepErrors: boolean): void {
    let failure: Failure | undefined;
    for (const event of events) {
      if (event.type === "response_id") this.responseId = event.id;
      else if (event.type === "error" && keepErrors) failure = { error: event.message, errorType: event.errorType ?? null };
    }
    const messages = this.list.apply(events, targetId);
    this.setState(failure ? { messages, ...failure } : { messages });
  }

  private async followJob(op: Operation): Promise<void> {
    let delay = FIRST_DELAY_MS;
    let unreadable = 0;
    for (;;) {
      op.abort.signal.throwIfAborted();
      let running = false;
      // This snapshot shows whatever a superseded hand-over started.
      this.continuationUnfollowed = false;
      try {
        running = this.applySnapshot(await this.fetchSnapshot(op));
        if (!running) return;
        delay = FIRST_DELAY_MS;
        unreadable = 0;
      } catch (error) {
        if (snapshotFailureKind(error, op.abort.signal) !== "retry") throw error;
        if (error instanceof UnreadableSnapshotError && ++unreadable >= UNREADABLE_SNAPSHOT_TRIES) throw error;
        this.setState({ reconnecting: true });
      }
      if (running && (await this.reattach(op)) === "closed") continue;
      await backoffWait(delay, op.abort.signal);
      delay = nextDelay(delay);
    }
  }

  private async fetchSnapshot(op: Operation): Promise<SnapshotAnswer> {
    const options = this.options();
    const answer = await fetch(snapshotUrl(options.baseUrl, this.jobId!), { headers: authHeader(options), signal: op.abort.signal });
    if (!answer.ok) throw await errorFromAnswer(answer);
    const read = await readSnapshotAnswer(answer, op.abort.signal);
    op.abort.signal.throwIfAborted();
    return read;
  }

  // Takes the service's view of the job; answers whether the job still runs.
  private applySnapshot({ fields: snapshot, messages }: SnapshotAnswer): boolean {
    const hash = typeof snapshot.stateHash === "string" && snapshot.stateHash !== "" ? snapshot.stateHash : null;
    if (messages !== null && (hash === null || hash !== this.lastHash)) {
      this.list.replace(messages);
      this.lastHash = hash;
    }
    const active = typeof snapshot.activeResponseId === "string" && snapshot.activeResponseId !== "" ? snapshot.activeResponseId : null;
    const resume = typeof snapshot.resumeResponseId === "string" && snapshot.resumeResponseId !== "" ? snapshot.resumeResponseId : null;
    if (active ?? resume) this.responseId = active ?? resume;
    this.lastSeq = typeof snapshot.eventSeq === "number" ? snapshot.eventSeq : null;
    const running = active !== null || snapshot.status === "running";
    this.setState({ messages: this.list.messages, isStreaming: running, reconnecting: false });
    return running;
  }

  private async reattach(op: Operation): Promise<"closed" | "failed" | "skipped"> {
    if (this.responseId === null) return "skipped";
    const started = performance.now();
    const options = this.options();
    try {
      const answer = await fetch(reattachUrl(options.baseUrl, this.responseId, this.lastSeq), {
        headers: authHeader(options),
        signal: op.abort.signal,
      });
      if (!answer.ok) throw await errorFromAnswer(answer);
      if (!answer.body) throw new Error(NO_BODY);
      await this.readStream(op, answer.body, "live-reattach", false);
    } catch (error) {
      if (isAbort(error, op.abort.signal)) throw error;
    }
    // Only an attachment that stayed open a while is followed by the next
    // snapshot at once: one that ends at once, even with a terminal event,
    // would otherwise be asked for again and again without a pause.
    return performance.now() - started >= REATTACH_WORTH_MS ? "closed" : "failed";
  }

  // `shown` is a failure that stays on screen while this operation runs.
  private async runOperation(work: (op: Operation) => Promise<void>, shown: Failure | null = null): Promise<void> {
    this.current?.abort.abort();
    const op: Operation = { abort: new AbortController() };
    this.current = op;
    this.setState({ reconnecting: false, isStreaming: true, error: shown?.error ?? null, errorType: shown?.errorType ?? null, loadFailed: false });
    let failure: Failure | null = null;
    let loadFailed = false;
    try {
      await work(op);
    } catch (error) {
      if (!isAbort(error, op.abort.signal)) failure = failureShown(error);
      loadFailed = failure !== null && error instanceof UnreadableSnapshotError;
    }
    if (this.current !== op) return;
    this.current = null;
    this.setState({ reconnecting: false, isStreaming: false, loadFailed, ...failure });
    // It ended without a look at the job since a superseded hand-over let
    // the service go on: that continuation is followed now, or nobody would
    // until the user acts again.
    if (this.continuationUnfollowed && this.jobId !== null && !this.life.signal.aborted) {
      void this.runOperation((next) => this.followJob(next), failure);
    }
  }

  private appendAssistant(): string {
    const id = localMessageId();
    this.setMessages(this.list.append({ id, role: "assistant", parts: [] }));
    return id;
  }

  private setMessages(messages: ChatMessage[]): void {
    this.setState({ messages });
  }

  private setState(patch: Partial<ChatState>): void {
    const before = this.state;
    this.state = { ...before, ...patch };
    for (const listener of this.listeners) listener();
    if (this.state.messages !== before.messages || this.state.isStreaming !== before.isStreaming) this.autoRun();
  }
}

function withStatus(call: ToolCall, status: string): ToolCall {
  const { deliveryError: _dropped, ...rest } = call;
  return { ...rest, status };
}

function reasonText(error: unknown): string {
  return typeof error === "string" ? error : outputText(error);
}
