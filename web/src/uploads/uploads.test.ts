import { Blob as NodeBufferBlob } from "node:buffer";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setToken } from "../api/session";
import { useFakeService } from "../../test/fakeService";
import { transcribeAudio } from "./transcribeAudio";
import { uploadAttachment } from "./uploadAttachment";
import { uploadToScene } from "./uploadToScene";
import { HASH_LIMIT, SCENE_UPLOAD_LIMIT, formatUploadSize, oversizeText } from "./uploadSize";

const service = useFakeService();
// Node's own Blob, typed as the page's (see the transcription tests).
const NodeBlob = NodeBufferBlob as unknown as typeof Blob;

const file = (bytes: number | string, name = "notes.txt", type = "text/plain") =>
  new File([typeof bytes === "string" ? bytes : new Uint8Array(bytes)], name, { type });

function progressLog() {
  const seen: number[] = [];
  return { seen, report: (f: number) => seen.push(f) };
}

describe("formatUploadSize and the size limit", () => {
  it.each([
    [500, "0 KB"],
    [1536, "2 KB"],
    [1024 * 1024, "1 MB"],
    [20.4 * 1024 * 1024, "20 MB"],
    [SCENE_UPLOAD_LIMIT, "1.0 GB"],
    [SCENE_UPLOAD_LIMIT * 2.25, "2.3 GB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatUploadSize(bytes)).toBe(text);
  });

  it("takes exactly 1 GiB and refuses one byte more", () => {
    expect(oversizeText({ name: "big.iso", size: SCENE_UPLOAD_LIMIT })).toBeNull();
    expect(oversizeText({ name: "big.iso", size: SCENE_UPLOAD_LIMIT + 1 })).toBe("big.iso is 1.0 GB — over the 1.0 GB limit");
  });
});

describe("uploadAttachment", () => {
  it("sends one multipart form with the bearer, reports progress and answers the file address", async () => {
    setToken("tok-a");
    service.on("POST", "/api/uploads/multipart", { body: { fileUrl: "https://files.test/f/1" } });
    const progress = progressLog();
    const answer = await uploadAttachment(file("hello"), progress.report);
    expect(answer).toEqual({ url: "https://files.test/f/1", name: "notes.txt", size: 5 });
    const [sent] = service.requests("POST", "/api/uploads/multipart");
    expect(sent!.headers.authorization).toBe("Bearer tok-a");
    expect(sent!.headers["content-type"]).toMatch(/^multipart\/form-data; boundary=/);
    expect(sent!.body).toMatch(/name="file"; filename="notes.txt"[\s\S]*hello/);
    expect(progress.seen.at(-1)).toBe(1);
  });

  it.each<[string, { status?: number; statusText?: string; body: unknown }, string]>([
    ["the service's error", { status: 500, body: { error: "disk full" } }, "disk full"],
    ["an empty error falls to the body", { status: 400, body: { error: "" } }, '{"error":""}'],
    ["a plain body", { status: 413, body: "too large" }, "too large"],
    ["status and status text", { status: 502, statusText: "Bad Gateway", body: "" }, "502 Bad Gateway"],
    ["a reply that is not JSON", { body: "<html>" }, "Upload succeeded but the server's reply was not JSON"],
    ["a reply without a file address", { body: { ok: true } }, "Upload succeeded but the server returned no file URL"],
  ])("fails with %s", async (_name, answer, text) => {
    service.on("POST", "/api/uploads/multipart", answer);
    await expect(uploadAttachment(file("x"), () => {})).rejects.toThrow(text);
  });

  it("tells a network failure and a cancel apart", async () => {
    const dead = "http://127.0.0.1:9";
    localStorage.setItem("quenro.server", dead);
    await expect(uploadAttachment(file("x"), () => {})).rejects.toThrow("Upload failed — network error");
    localStorage.setItem("quenro.server", service.url);
    service.on("POST", "/api/uploads/multipart", { body: { fileUrl: "u" }, hold: true });
    const cancel = new AbortController();
    const pending = uploadAttachment(file("x"), () => {}, cancel.signal);
    cancel.abort();
    await expect(pending).rejects.toThrow("Upload cancelled");
  });
});

describe("uploadToScene", () => {
  const presigned = (uploadUrl?: string) => ({ body: { fileUrl: "https://files.test/s/1", ...(uploadUrl ? { uploadUrl } : {}) } });

  it("announces, puts the bytes without the bearer and adds the file asset", async () => {
    setToken("tok-b");
    service
      .on("POST", "/api/uploads/presign", presigned(`${service.url}/storage/put-1`))
      .on("PUT", "/storage/put-1", { body: "" })
      .on("POST", "/api/scenes/scene%201/assets", { status: 201, body: { id: "ast_9" } });
    const progress = progressLog();
    const result = await uploadToScene(file("abc", "data.bin", ""), "scene 1", progress.report);
    expect(result).toEqual({ url: "https://files.test/s/1", name: "data.bin", size: 3, assetId: "ast_9" });

    const [announce] = service.requests("POST", "/api/uploads/presign");
    expect(announce!.headers.authorization).toBe("Bearer tok-b");
    expect(JSON.parse(announce!.body)).toEqual({
      filename: "data.bin",
      contentType: "application/octet-stream",
      sizeBytes: 3,
      hash: "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    });
    const [put] = service.requests("PUT", "/storage/put-1");
    expect(put!.body).toBe("abc");
    expect(put!.headers["content-type"]).toBe("application/octet-stream");
    expect(put!.headers.authorization).toBeUndefined();
    const [asset] = service.requests("POST", "/api/scenes/scene%201/assets");
    expect(JSON.parse(asset!.body)).toEqual({
      name: "data.bin",
      description: "",
      type: "quenro/file",
      externalId: "",
      metadata: { url: "https://files.test/s/1", mime_type: "application/octet-stream", filename: "data.bin", size_bytes: 3 },
    });
    expect(progress.seen.at(-1)).toBe(1);
  });

  it("hashes files up to 64 MiB only and sends nothing when the service holds the content", async () => {
    service.on("POST", "/api/uploads/presign", presigned()).on("POST", "/api/scenes/s/assets", { body: { id: "a" } });
    for (const size of [HASH_LIMIT, HASH_LIMIT + 1]) {
      const progress = progressLog();
      await uploadToScene(file(size, "big.bin"), "s", progress.report);
      expect(progress.seen).toEqual([1]);
    }
    const hashes = service.requests("POST", "/api/uploads/presign").map((r) => "hash" in JSON.parse(r.body));
    expect(hashes).toEqual([true, false]);
    expect(service.seen.filter((r) => r.method === "PUT")).toEqual([]);
  });

  it("refuses a file over 1 GiB before any request", async () => {
    const huge = file("x", "huge.iso");
    Object.defineProperty(huge, "size", { value: SCENE_UPLOAD_LIMIT + 1 });
    await expect(uploadToScene(huge, "s", () => {})).rejects.toThrow("huge.iso is 1.0 GB — over the 1.0 GB limit");
    expect(service.seen).toEqual([]);
  });

  it.each<[string, string, { status: number; body: unknown }, string]>([
    ["presign refused with an error", "POST /api/uploads/presign", { status: 403, body: { error: "quota reached" } }, "quota reached"],
    ["presign refused with a body", "POST /api/uploads/presign", { status: 400, body: "bad name" }, "bad name"],
    ["presign refused bare", "POST /api/uploads/presign", { status: 500, body: "" }, "Could not start upload (500)"],
    ["storage refused", "PUT /storage/put-2", { status: 403, body: "<Error>SignatureDoesNotMatch</Error>" }, "Upload failed (403)"],
  ])("%s", async (_name, route, answer, text) => {
    service.on("POST", "/api/uploads/presign", presigned(`${service.url}/storage/put-2`)).on("PUT", "/storage/put-2", { body: "" });
    const [method, path] = route.split(" ") as [string, string];
    service.on(method, path, answer);
    await expect(uploadToScene(file("x"), "s", () => {})).rejects.toThrow(text);
    expect(service.requests("POST", "/api/scenes/s/assets")).toEqual([]);
  });

  it("keeps a stored file whose asset was refused, and says why", async () => {
    const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => {});
    service.on("POST", "/api/uploads/presign", presigned()).on("POST", "/api/scenes/s/assets", { status: 500, body: "" });
    const result = await uploadToScene(file("x"), "s", () => {});
    expect(result).toEqual({ url: "https://files.test/s/1", name: "notes.txt", size: 1, assetError: "Could not add file to scene (500)" });
    expect(console.mock.calls[0]![0]).toBe("[upload] file stored but asset creation failed:");
  });
});

describe("transcribeAudio", () => {
  // The page's fetch and its forms come from one realm; under jsdom the
  // forms are jsdom's and fetch is Node's, so these tests use Node's forms.
  beforeEach(async () => {
    vi.stubGlobal("Blob", NodeBlob);
    vi.stubGlobal("FormData", (await new Response(new URLSearchParams("a=b")).formData()).constructor);
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["audio/webm;codecs=opus", "voice.webm"],
    ["audio/ogg", "voice.ogg"],
    ["audio/mp4", "voice.wav"],
  ])("a %s recording goes as %s, with the world", async (type, name) => {
    setToken("tok-c");
    service.on("POST", "/api/transcribe", { body: { transcript: "hello there" } });
    expect(await transcribeAudio(new NodeBlob(["sound"], { type }), "world-1")).toBe("hello there");
    const [sent] = service.requests("POST", "/api/transcribe");
    expect(sent!.headers.authorization).toBe("Bearer tok-c");
    expect(sent!.body).toContain(`name="audio"; filename="${name}"`);
    expect(sent!.body).toMatch(/name="orgId"\r\n\r\nworld-1/);
  });

  it.each<[string, { status?: number; statusText?: string; body: unknown }, string | null]>([
    ["a refused body, unparsed", { status: 500, body: { error: "x" } }, '{"error":"x"}'],
    ["a bare refusal", { status: 503, statusText: "Service Unavailable", body: "" }, "503 Service Unavailable"],
    ["an answered error", { body: { error: "no speech found" } }, "no speech found"],
  ])("fails with %s", async (_name, answer, text) => {
    service.on("POST", "/api/transcribe", answer);
    await expect(transcribeAudio(new NodeBlob(["s"], { type: "audio/webm" }))).rejects.toThrow(text!);
  });

  it("answers the empty text when no transcript came, and sends no world when none is given", async () => {
    service.on("POST", "/api/transcribe", { body: {} });
    expect(await transcribeAudio(new NodeBlob(["s"], { type: "audio/webm" }))).toBe("");
    expect(service.requests("POST", "/api/transcribe")[0]!.body).not.toContain("orgId");
  });
});
