import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { beforeEach, describe, it } from "node:test";
import { reset, useService } from "./helpers.ts";

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

function form(name: string, filename: string, bytes: string): { body: string; headers: Record<string, string> } {
  const boundary = "----quenro-test";
  const body = `--${boundary}\r\nContent-Disposition: form-data; name="${name}"; filename="${filename}"\r\nContent-Type: application/octet-stream\r\n\r\n${bytes}\r\n--${boundary}--\r\n`;
  return { body, headers: { "Content-Type": `multipart/form-data; boundary=${boundary}` } };
}

async function postForm(path: string, parts: { body: string; headers: Record<string, string> }, token: string | null = ada) {
  const headers: Record<string, string> = { ...parts.headers };
  if (token) headers.Authorization = `Bearer ${token}`;
  const res = await fetch(h.base + path, { method: "POST", headers, body: parts.body });
  return { status: res.status, json: await res.json().catch(() => null) };
}

describe("scene uploads", () => {
  const content = "quarterly numbers";
  const hash = createHash("sha256").update(content).digest("hex");
  const announce = (extra: object = {}) =>
    h.call("/api/uploads/presign", { method: "POST", token: ada, body: { filename: "q.csv", contentType: "text/csv", sizeBytes: content.length, hash, ...extra } });

  it("presigns a PUT that needs no bearer, and does not ask for the same content twice", async () => {
    const first = await announce();
    assert.equal(first.status, 200);
    assert.match(first.json.uploadUrl, /\/storage\/fil_[0-9a-f]+\?signature=[0-9a-f]{32}$/);
    const put = await fetch(first.json.uploadUrl, { method: "PUT", headers: { "Content-Type": "text/csv" }, body: content });
    assert.equal(put.status, 200);
    const again = await announce();
    assert.deepEqual(again.json, { fileUrl: first.json.fileUrl });
  });

  it("answers the page's preflight for the PUT", async () => {
    const { json } = await announce();
    const preflight = await fetch(json.uploadUrl, {
      method: "OPTIONS",
      headers: { Origin: "http://127.0.0.1:5173", "Access-Control-Request-Method": "PUT", "Access-Control-Request-Headers": "content-type" },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get("access-control-allow-origin"), "http://127.0.0.1:5173");
  });


  for (const [name, mangle, status] of [
    ["a wrong signature", (url: string) => url.replace(/signature=\w+/, "signature=0"), 403],
    ["no signature", (url: string) => url.replace(/\?.*$/, ""), 403],
  ] as const) {
    it(`refuses a PUT with ${name}`, async () => {
      const { json } = await announce();
      const put = await fetch(mangle(json.uploadUrl), { method: "PUT", body: content });
      assert.equal(put.status, status);
    });
  }

  it("refuses bytes that do not match what was announced", async () => {
    const { json } = await announce();
    const put = await fetch(json.uploadUrl, { method: "PUT", body: "quarterly numberz" });
    assert.equal(put.status, 400);
    assert.match(await put.text(), /does not match the announced hash/);
  });

  it("needs a signed-in user and a sane announcement", async () => {
    assert.equal((await h.call("/api/uploads/presign", { method: "POST", body: { filename: "a", contentType: "b", sizeBytes: 1 } })).status, 401);
    assert.equal((await announce({ hash: "ABC" })).status, 400);
    assert.equal((await announce({ sizeBytes: -1 })).status, 400);
  });
});

describe("attachments and voice notes", () => {
  it("stores a multipart file and answers its address", async () => {
    const answer = await postForm("/api/uploads/multipart", form("file", "plan.pdf", "%PDF-1.7"));
    assert.equal(answer.status, 200);
    assert.match(answer.json.fileUrl, /\/files\/fil_[0-9a-f]+\/plan\.pdf$/);
    assert.equal((await postForm("/api/uploads/multipart", form("other", "plan.pdf", "x"))).status, 400);
    assert.equal((await postForm("/api/uploads/multipart", form("file", "plan.pdf", "x"), null)).status, 401);
  });

  it("transcribes any audio to the fixed text and refuses a form without audio", async () => {
    const answer = await postForm("/api/transcribe", form("audio", "voice.webm", "\x1aE\xdf\xa3"));
    assert.deepEqual(answer.json, { transcript: "Please summarise the open issues for the launch." });
    const empty = await postForm("/api/transcribe", form("audio", "voice.webm", ""));
    assert.equal(empty.status, 400);
    assert.deepEqual(empty.json, { error: "audio is required" });
  });
});

describe("agents", () => {
  it("lists the scene's agents to its members only", async () => {
    const answer = await h.call("/api/scenes/scn_launch/agents", { token: ada });
    assert.equal(answer.status, 200);
    assert.ok(answer.json.agents.length > 1);
    assert.equal((await h.call("/api/scenes/scn_launch/agents")).status, 401);
    assert.equal((await h.call("/api/scenes/scn_nowhere/agents", { token: ada })).status, 404);
  });
});
