// The follow's back-off, timed on fake clocks: how long the engine waits
// between snapshots that fail, against a stand-in that keeps failing them.
import { afterEach, describe, expect, it, vi } from "vitest";
import { ChatEngine } from "../src/chat/chatEngine";
import { useFakeService } from "./fakeService";

const service = useFakeService();
const engines: ChatEngine[] = [];
afterEach(() => {
  for (const engine of engines.splice(0)) engine.dispose();
  vi.useRealTimers();
});

// Waits in real time (the fake clocks stand still) for the loopback answers.
async function until(test: () => boolean): Promise<void> {
  const deadline = Date.now() + 10_000;
  while (!test() && Date.now() < deadline) await new Promise((resolve) => setImmediate(resolve));
  expect(test()).toBe(true);
}

// A chat whose turn the service answers at once with its job, and whose
// snapshots it answers with `snapshot`.
function startFollowing(snapshot: { status?: number; body?: unknown }) {
  service.on("POST", "/v1/responses", { body: { status: "in_progress" }, headers: { "X-Quenro-Job-Id": "job_1" } });
  service.on("GET", "/v2/jobs/job_1", snapshot);
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  const engine = new ChatEngine(() => ({ scene: "scn_1", baseUrl: service.url, authToken: "tok" }));
  engines.push(engine);
  // Each failure says so before its wait starts.
  let failures = 0;
  engine.subscribe(() => {
    if (engine.getState().reconnecting) failures++;
  });
  const done = engine.send("How is it going?");
  const snapshots = () => service.requests("GET", "/v2/jobs/job_1").length;
  // Lets each wait run out, checking it is not a millisecond shorter.
  const waitOut = async (waits: number[]) => {
    for (const [i, wait] of waits.entries()) {
      await until(() => failures === i + 1);
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(snapshots()).toBe(i + 1);
      await vi.advanceTimersByTimeAsync(1);
      await until(() => snapshots() === i + 2);
    }
  };
  return { engine, done, snapshots, waitOut };
}

describe("following a job whose snapshots keep failing", () => {
  it("waits 1,000, 2,000, 4,000 and 8,000 ms, then 15,000 ms each time", async () => {
    const { engine, waitOut } = startFollowing({ status: 503, body: { error: { message: "restarting" } } });
    await waitOut([1_000, 2_000, 4_000, 8_000, 15_000, 15_000]);
    expect(engine.getState()).toMatchObject({ reconnecting: true, isStreaming: true, error: null });
  });

  it.each([
    ["not JSON", "<html>Sign in to the hotel network</html>"],
    ["a JSON list", []],
  ])("gives up after five snapshots answered with success as %s, and shows why", async (_, body) => {
    const { engine, done, snapshots, waitOut } = startFollowing({ body });
    await waitOut([1_000, 2_000, 4_000, 8_000]);
    await done;
    expect(snapshots()).toBe(5);
    expect(engine.getState()).toMatchObject({ reconnecting: false, isStreaming: false, error: "The job's messages could not be loaded.", loadFailed: true });

    // Asked again, once the service answers, the messages arrive and the error goes.
    vi.useRealTimers();
    const message = { id: "msg_1", role: "assistant", parts: [{ type: "text", text: "All done." }] };
    service.on("GET", "/v2/jobs/job_1", { body: { messages: [message], status: "completed" } });
    await engine.reload();
    expect(snapshots()).toBe(6);
    expect(engine.getState()).toMatchObject({ isStreaming: false, error: null, loadFailed: false, messages: [message] });
  });

  it("offers no new try for a failure that is not the job's messages", async () => {
    const { engine, done, snapshots } = startFollowing({ status: 404, body: { error: { message: "job not found" } } });
    await done;
    expect(engine.getState()).toMatchObject({ error: "job not found", loadFailed: false });
    expect(snapshots()).toBe(1);
  });
});
