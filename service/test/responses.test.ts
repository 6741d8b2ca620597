import assert from "node:assert/strict";
import { beforeEach, describe, it } from "node:test";
import { reset, useService, type Harness } from "./helpers.ts";

interface Block {
  seq: number;
  name: string | null;
  data: any;
  // The data as it was written.
  text: string;
}

function jsonOrText(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// Reads one chat stream to its end, block by block (a block without an event
// line has the name null; data that is not JSON stays text).
async function readStream(res: Response): Promise<Block[]> {
  const text = await res.text();
  assert.ok(text.endsWith("\n\n"), "the stream ends on a blank line");
  assert.ok(!text.includes("\r"), "line ends are line feeds");
  return text
    .slice(0, -2)
    .split("\n\n")
    .map((block) => {
      const lines = Object.fromEntries(block.split("\n").map((line) => [line.slice(0, line.indexOf(": ")), line.slice(line.indexOf(": ") + 2)]));
      return { seq: Number(lines.id), name: lines.event ?? null, data: jsonOrText(lines.data!), text: lines.data! };
    });
}

async function chooseAgent(h: Harness, agent: string, params: Record<string, unknown> = {}) {
  assert.equal((await h.call("/__test/chat/agent", { method: "POST", body: { agent, params } })).status, 200);
}

function post(h: Harness, token: string, path: string, body: unknown): Promise<Response> {
  return fetch(`${h.base}${path}?stream_detail=verbose`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
}

describe("the chat protocol", () => {
  const h = useService();
  let token: string;
  beforeEach(async () => {
    await reset(h);
    token = await h.signIn();
  });

  it("streams a new turn, names the job and shows it in snapshots", async () => {
    const res = await post(h, token, "/v1/responses", { stream: true, input: "hello", scene_id: "scn_launch" });
    assert.equal(res.status, 200);
    assert.match(res.headers.get("content-type")!, /text\/event-stream/);
    const jobId = res.headers.get("x-quenro-job-id")!;
    const blocks = await readStream(res);
    assert.equal(blocks[0]!.name, "response.created");
    assert.equal(blocks.at(-1)!.name, "response.completed");
    assert.deepEqual(blocks.map((b) => b.seq), blocks.map((_, i) => i + 1));
    const snapshot = (await h.call(`/v2/jobs/${jobId}`, { token })).json;
    assert.equal(snapshot.status, "completed");
    assert.equal(snapshot.activeResponseId, "");
    assert.equal(snapshot.resumeResponseId, blocks[0]!.data.response.id);
    assert.equal(snapshot.eventSeq, blocks.length);
    assert.deepEqual(snapshot.messages.map((m: any) => m.role), ["user", "assistant"]);
    assert.match(snapshot.messages[1].parts.at(-1).text, /You said: \*\*hello\*\*/);
  });

  it("answers errors as JSON with a message and a type", async () => {
    const cases: [string, unknown, number, string][] = [
      ["/v1/responses", { stream: true, input: "x", scene_id: "scn_nowhere" }, 404, "not_found_error"],
      ["/v1/responses", { stream: true, input: "x", job_id: "job_nope" }, 404, "not_found_error"],
      ["/v1/responses/resp_nope/approve_tool", { tool_call_id: "c", stream: true }, 404, "not_found_error"],
    ];
    for (const [path, body, status, type] of cases) {
      const res = await post(h, token, path, body);
      assert.equal(res.status, status, path);
      assert.equal(((await res.json()) as any).error.type, type);
    }
    const anonymous = await post(h, "", "/v1/responses", { stream: true, input: "x", scene_id: "scn_launch" });
    assert.equal(anonymous.status, 401);
    assert.equal(((await anonymous.json()) as any).error.message, "missing or invalid bearer token");
  });

  it("refuses a result with 409 until the run waits for it, then resumes the run with it", async () => {
    await chooseAgent(h, "slow-to-wait", { holdMs: 300 });
    const turn = await post(h, token, "/v1/responses", { stream: true, input: "go", scene_id: "scn_launch" });
    const reader = turn.body!.getReader();
    let seen = "";
    while (!seen.includes("quenro.tool_suspended")) seen += new TextDecoder().decode((await reader.read()).value);
    const call = JSON.parse(/event: quenro.tool_suspended\ndata: (.*)\n/.exec(seen)![1]!);
    const responseId = JSON.parse(/data: (.*)\n/.exec(seen)![1]!).response.id;
    const result = { previous_response_id: responseId, input: [{ type: "function_call_output", call_id: call.id, output: '{"entries":[]}' }], stream: true };
    const early = await post(h, token, "/v1/responses", result);
    assert.equal(early.status, 409);
    assert.equal(((await early.json()) as any).error.type, "conflict_error");
    while (!(await reader.read()).done);
    const late = await post(h, token, "/v1/responses", result);
    assert.equal(late.status, 200);
    const blocks = await readStream(late);
    assert.deepEqual(blocks.find((b) => b.name === "quenro.tool_completed")!.data, { id: call.id, name: "host_list_dir", output: { entries: [] } });
    const jobs = (await h.call("/__test/chat/jobs")).json.jobs;
    assert.deepEqual(jobs[0].requests.map((r: any) => [r.kind, r.status]), [["turn", 200], ["output", 409], ["output", 200]]);
  });

  it("lets a dropped stream be picked up after the last event seen", async () => {
    await chooseAgent(h, "drops-stream", { gapMs: 100 });
    const turn = await post(h, token, "/v1/responses", { stream: true, input: "go", scene_id: "scn_launch" });
    const jobId = turn.headers.get("x-quenro-job-id")!;
    await assert.rejects(turn.text());
    const snapshot = (await h.call(`/v2/jobs/${jobId}`, { token })).json;
    assert.equal(snapshot.status, "running");
    const rest = await fetch(`${h.base}/v1/responses/${snapshot.activeResponseId}?stream=true&stream_detail=verbose&after_seq=${snapshot.eventSeq}`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    const blocks = await readStream(rest);
    assert.equal(blocks[0]!.seq, snapshot.eventSeq + 1);
    assert.equal(blocks.at(-1)!.name, "response.completed");
    const shown = snapshot.messages[1].parts[0].text + blocks.filter((b) => b.data.delta).map((b) => b.data.delta).join("");
    assert.equal(shown, "Part one of the answer. Part two, sent after the break. The end.");
  });

  it("answers in chat-completion chunks between ignored events and ends by either closing block", async () => {
    const endings: [Record<string, unknown>, string | null, string][] = [
      [{}, "quenro.done", '{"reason":"stop"}'],
      [{ ending: "[DONE]" }, null, "[DONE]"],
    ];
    for (const [params, name, data] of endings) {
      await chooseAgent(h, "completion-forms", params);
      const res = await post(h, token, "/v1/responses", { stream: true, input: "count", scene_id: "scn_launch" });
      const jobId = res.headers.get("x-quenro-job-id")!;
      const blocks = await readStream(res);
      const last = blocks.pop()!;
      assert.deepEqual([last.name, last.text], [name, data]);
      const runs = blocks.map((b) => b.name).filter((n, i, all) => i === 0 || n !== all[i - 1]);
      assert.deepEqual(runs, ["response.created", null, "response.in_progress", "quenro.usage", null]);
      const chunks = blocks.filter((b) => b.name === null && typeof b.data === "object");
      const text = chunks.map((b) => b.data.choices[0].delta.content).join("");
      assert.equal(text, "Counted the files in the folder: there are seven of them.");
      const ignored = blocks.filter((b) => b.name === "response.in_progress" || b.name === "quenro.usage");
      assert.ok(ignored.length === 2 && ignored.every((b) => typeof b.data.delta === "string"), "the ignored events carry a delta");
      const snapshot = (await h.call(`/v2/jobs/${jobId}`, { token })).json;
      assert.deepEqual([snapshot.status, snapshot.activeResponseId, snapshot.eventSeq], ["completed", "", last.seq]);
      assert.deepEqual(snapshot.messages[1].parts, [{ type: "text", text }]);
    }
  });
});
