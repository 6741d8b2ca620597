// The engine itself against the stand-in service: what it hands over for a
// call this computer runs, and when. The runner is the engine's own option,
// given here as the desktop program would give it.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { ChatEngine, type ChatOptions, type ClientToolRunner } from "../src/chat/chatEngine";
import { HOST_TOOL_NAMES } from "../src/host/hostTools";
import { NO_RESPONSE_ID } from "../src/chat/errors";
import { isToolPart, type ToolCall } from "../src/chat/types";
import { chatJobs, chooseAgent, sentOutputs } from "../e2e/chatSteps";
import { SEED_EMAIL, SEED_PASSWORD, StandInService } from "../e2e/harness";

let service: StandInService;
let token: string;

beforeAll(async () => {
  service = await StandInService.start();
}, 60_000);
afterAll(() => service?.stop());
beforeEach(async () => {
  await service.reset();
  const answer = await fetch(`${service.url}/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: SEED_EMAIL, password: SEED_PASSWORD }),
  });
  token = ((await answer.json()) as { token: string }).token;
});

const engines: ChatEngine[] = [];
afterEach(() => {
  for (const engine of engines.splice(0)) engine.dispose();
});

function startEngine(onClientTool?: ClientToolRunner, options: Partial<ChatOptions> = {}): ChatEngine {
  const engine = new ChatEngine(() => ({ scene: "scn_launch", baseUrl: service.url, authToken: token, onClientTool, ...options }));
  engines.push(engine);
  return engine;
}

const text = (engine: ChatEngine) =>
  engine
    .getState()
    .messages.flatMap((m) => m.parts)
    .map((p) => (p.type === "text" ? p.text : ""))
    .join("");

function suspendedCall(engine: ChatEngine): ToolCall | undefined {
  for (const part of engine.getState().messages.flatMap((m) => m.parts)) {
    if (isToolPart(part) && part.tool.status === "suspended") return part.tool;
  }
  return undefined;
}

const outputs = () => sentOutputs(service);

interface HeldAnswer {
  arrived: Promise<void>;
  release(): void;
}

// Holds back answers of the service on their way to the engine, as a slow
// network would: the request reaches the service at once, and the engine
// sees the answer only when the test lets it go.
function holdAnswers(): (matches: (body: string, answer: Response) => boolean) => HeldAnswer {
  const real = globalThis.fetch.bind(globalThis);
  const holds: { matches: (body: string, answer: Response) => boolean; arrived(): void; released: Promise<void> }[] = [];
  vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
    const answer = await real(input, init);
    const index = holds.findIndex((h) => h.matches(typeof init?.body === "string" ? init.body : "", answer));
    if (index >= 0) {
      const [hold] = holds.splice(index, 1);
      hold!.arrived();
      await hold!.released;
    }
    return answer;
  });
  return (matches) => {
    let arrived!: () => void;
    let release!: () => void;
    const held = { arrived: new Promise<void>((r) => (arrived = r)), release: () => release() };
    holds.push({ matches, arrived: () => arrived(), released: new Promise<void>((r) => (release = r)) });
    return held;
  };
}
const LONG = { timeout: 15_000 };

describe("a call this computer runs", () => {
  it.each([
    ["an answer without output is sent as null", async () => ({}), "null"],
    ["an output that is not text is sent as its JSON", async () => ({ output: { entries: ["notes.txt"] } }), '{"entries":["notes.txt"]}'],
    ["an error answer rejects the call with it", async () => ({ error: "path is outside the home folder" }), "path is outside the home folder"],
    [
      "a runner that fails rejects the call with its message",
      async () => {
        throw new Error("the tool crashed");
      },
      "the tool crashed",
    ],
  ])("%s", async (_, runner: ClientToolRunner, sent) => {
    await chooseAgent(service, "slow-to-wait");
    const given: ToolCall[] = [];
    const engine = startEngine((call) => {
      given.push(call);
      return runner(call);
    });
    await engine.send("What is in my home folder?");
    await expect.poll(() => text(engine), LONG).toContain("Got it.");
    expect(given.map((c) => [c.name, c.input])).toEqual([["host_list_dir", { path: "~" }]]);
    expect((await outputs()).map((r) => [r.status, r.body.input[0].output])).toEqual([[200, sent]]);
    expect(engine.getState().error).toBeNull();
  });

  it("is run once: a failed hand-over shows it suspended again and is retried with the kept result", async () => {
    await chooseAgent(service, "slow-to-wait");
    let runs = 0;
    let finish!: () => void;
    const ran = new Promise<void>((resolve) => (finish = resolve));
    const engine = startEngine(async () => {
      runs++;
      await ran;
      return { output: ["notes.txt"] };
    });
    await engine.send("What is in my home folder?");
    await expect.poll(() => runs).toBe(1);
    await service.control("POST", "/__test/fail", { method: "POST", path: "/v1/responses", status: 500 });
    finish();
    await expect.poll(() => suspendedCall(engine)?.deliveryError, LONG).toBe("Request failed (500)");
    // Every change of the list walks the calls again; this one stays handled.
    engine.autoRun();
    const call = suspendedCall(engine)!;
    await engine.approve(call.id);
    await expect.poll(() => text(engine), LONG).toContain("Got it.");
    expect(runs).toBe(1);
    expect((await outputs()).map((r) => [r.status, r.body.input[0].output])).toEqual([[200, '["notes.txt"]']]);
  });

  // The service still streams when the user answers, so it refuses the
  // answer with 409 for a while; the user's next turn supersedes the answer,
  // which must still reach the service.
  it.each([
    ["run", (engine: ChatEngine, id: string) => void engine.approve(id), '["notes.txt"]', "Got it."],
    ["rejected", (engine: ChatEngine, id: string) => void engine.reject(id), "user_declined", "No problem, I skipped it."],
  ])("answered (%s) and then superseded by a new turn, still reaches the service", async (_, answer, sent, closing) => {
    await chooseAgent(service, "slow-to-wait", { holdMs: 1_500, interjectMs: 300 });
    const engine = startEngine(async () => ({ output: ["notes.txt"] }));
    void engine.send("What is in my home folder?");
    await expect.poll(() => suspendedCall(engine), LONG).toBeDefined();
    answer(engine, suspendedCall(engine)!.id);
    await expect.poll(async () => (await outputs()).length, LONG).toBeGreaterThan(0);
    void engine.send("Never mind that");
    await expect.poll(() => text(engine), LONG).toContain(closing);
    const delivered = await outputs();
    expect(delivered.length).toBeGreaterThan(1);
    expect(delivered.map((r) => r.status)).toEqual([...delivered.slice(0, -1).map(() => 409), 200]);
    expect(delivered.at(-1)!.body.input[0].output).toBe(sent);
    expect(text(engine)).toContain('Noted: "Never mind that". The folder list is still pending.');
    await expect.poll(() => engine.getState().isStreaming, LONG).toBe(false);
    expect(engine.getState().error).toBeNull();
  });
});

describe("answers of the user's own", () => {
  it("are kept when the service does not take them, and sent again by a plain approval", async () => {
    await chooseAgent(service, "asks-questions");
    const engine = startEngine();
    await engine.send("Write the report");
    const asked = suspendedCall(engine)!;
    expect(asked.name).toBe("ask_user");
    const answers = { "Who is the report for?": "Leadership" };
    await service.control("POST", "/__test/fail", { method: "POST", path: "/v1/responses", status: 500 });
    await engine.approve(asked.id, { result: { answers } });
    expect(suspendedCall(engine)).toMatchObject({ id: asked.id, deliveryError: "Request failed (500)" });
    await engine.approve(asked.id);
    await expect.poll(() => text(engine), LONG).toContain("Thanks. Writing it for **Leadership**.");
    const [job] = await chatJobs(service);
    expect(job!.requests.filter((r) => r.kind !== "turn").map((r) => [r.kind, JSON.parse(r.body.input[0].output)])).toEqual([["output", { answers }]]);
  });
});

// Snapshots answered without their messages, so the list stays the one the
// stream built and its reading of each call decides what runs.
function keepStreamedList(): void {
  const real = globalThis.fetch.bind(globalThis);
  vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
    const answer = await real(input, init);
    if (!String(input).includes("/v2/jobs/") || !answer.ok) return answer;
    const { messages: _left, ...rest } = (await answer.json()) as Record<string, unknown>;
    return new Response(JSON.stringify(rest), { status: answer.status, headers: answer.headers });
  });
}

describe("a call addressed to a computer", () => {
  const THIS_COMPUTER = "host_0123456789abcdef01234567";
  const harness = { clientToolTargetId: THIS_COMPUTER, clientToolNames: HOST_TOOL_NAMES };
  const listing = [{ name: "host_list_dir", input: { path: "~" } }];
  const readers = [
    ["as streamed", keepStreamedList],
    ["from the snapshot", () => {}],
  ] as const;

  // The turn ends with the call waiting for this computer or a click.
  describe.each(readers)("read %s", (_, source) => {
    it.each([
      ["another computer, named in snake case", { targetAssetId: "host_other", addressKey: "target_asset_id" }],
      ["a list", { targetAssetId: [THIS_COMPUTER] }],
      ["a number", { targetAssetId: 7 }],
      ["an object", { targetAssetId: { id: THIS_COMPUTER } }],
      ["true", { targetAssetId: true }],
      ["this computer, and another in snake case", { targetAssetId: THIS_COMPUTER, snakeCaseAddress: "host_other" }],
    ])("waits for a click when the address is %s, and runs once clicked", async (_, address) => {
      source();
      await chooseAgent(service, "host-tools", { calls: listing, ...address });
      const given: ToolCall[] = [];
      const engine = startEngine(async (call) => {
        given.push(call);
        return { output: ["notes.txt"] };
      }, harness);
      await engine.send("What is in my home folder?");
      expect(engine.getState()).toMatchObject({ isStreaming: false, error: null });
      const waiting = suspendedCall(engine)!;
      expect(waiting).toMatchObject({ name: "host_list_dir", target: "client" });
      expect(given).toEqual([]);
      expect(await outputs()).toEqual([]);
      await engine.approve(waiting.id);
      await expect.poll(() => text(engine), LONG).toContain("All done.");
      expect(given.map((c) => c.id)).toEqual([waiting.id]);
      expect((await outputs()).map((r) => r.body.input[0].output)).toEqual(['["notes.txt"]']);
    });

    it.each([
      ["this computer, named in snake case", { targetAssetId: THIS_COMPUTER, addressKey: "target_asset_id" }],
      ["this computer", { targetAssetId: THIS_COMPUTER }],
      ["no computer", {}],
      ["null", { targetAssetId: null }],
    ])("runs without a click when the address is %s", async (_, address) => {
      source();
      await chooseAgent(service, "host-tools", { calls: listing, ...address });
      let runs = 0;
      const engine = startEngine(async () => {
        runs++;
        return { output: ["notes.txt"] };
      }, harness);
      await engine.send("What is in my home folder?");
      await expect.poll(() => text(engine), LONG).toContain("All done.");
      expect(runs).toBe(1);
    });
  });
});

describe("a call answered again while its first answer is still offered", () => {
  // A snapshot taken while the service refuses the answer with 409 shows the
  // call waiting again, with its buttons; a second click must not send it
  // twice, or the second copy is refused once the service took the first.
  it.each([
    ["rejected twice", (engine: ChatEngine, id: string) => engine.reject(id)],
    ["rejected, then given a result", (engine: ChatEngine, id: string) => engine.approve(id, { result: "done" })],
  ])("is handed over once: %s", async (_, again) => {
    await chooseAgent(service, "slow-to-wait", { holdMs: 1_500 });
    const engine = startEngine();
    void engine.send("What is in my home folder?");
    await expect.poll(() => suspendedCall(engine), LONG).toBeDefined();
    const id = suspendedCall(engine)!.id;
    void engine.reject(id);
    await expect.poll(async () => (await outputs()).length, LONG).toBeGreaterThan(0);
    void again(engine, id);
    await expect.poll(() => text(engine), LONG).toContain("No problem, I skipped it.");
    await expect.poll(() => engine.getState().isStreaming, LONG).toBe(false);
    const delivered = await outputs();
    expect(delivered.map((r) => r.status)).toEqual([...delivered.slice(0, -1).map(() => 409), 200]);
    expect(delivered.map((r) => r.body.input[0].output)).toEqual(delivered.map(() => "user_declined"));
    expect(engine.getState().error).toBeNull();
  });
});

describe("the service's answer to a superseded hand-over", () => {
  it("is followed when the turn that superseded it is refused", async () => {
    await chooseAgent(service, "slow-to-wait", { holdMs: 1_000 });
    const hold = holdAnswers();
    const engine = startEngine();
    void engine.send("What is in my home folder?");
    await expect.poll(() => suspendedCall(engine), LONG).toBeDefined();
    const id = suspendedCall(engine)!.id;
    const taken = hold((body, answer) => body.includes("function_call_output") && answer.status === 200);
    void engine.reject(id);
    await taken.arrived;
    await service.control("POST", "/__test/fail", {
      method: "POST",
      path: "/v1/responses",
      status: 400,
      body: JSON.stringify({ error: { message: "turn refused", type: "invalid_request_error" } }),
    });
    const refused = hold((_, answer) => answer.status >= 400);
    const superseding = engine.send("Never mind that");
    await refused.arrived;
    // The rejection's answer reaches the engine while the newer operation is
    // current; once the event loop has turned, that operation ends.
    taken.release();
    await new Promise((resolve) => setTimeout(resolve, 0));
    refused.release();
    await superseding;
    await expect.poll(() => text(engine), LONG).toContain("No problem, I skipped it.");
    await expect.poll(() => engine.getState().isStreaming, LONG).toBe(false);
    expect(engine.getState()).toMatchObject({ error: "turn refused", errorType: "invalid_request_error" });
  });
});

describe("an answer before the service named a response", () => {
  it.each([
    ["a rejection", (engine: ChatEngine) => engine.reject("call_unknown")],
    ["an approval", (engine: ChatEngine) => engine.approve("call_unknown")],
    ["a result", (engine: ChatEngine) => engine.approve("call_unknown", { result: "done" })],
  ])("%s fails without a request", async (_, act) => {
    const engine = startEngine();
    await act(engine);
    expect(engine.getState()).toMatchObject({ error: NO_RESPONSE_ID, isStreaming: false });
    expect(await outputs()).toEqual([]);
    expect(((await service.control("GET", "/__test/chat/jobs")) as { jobs: unknown[] }).jobs).toEqual([]);
  });
});
