import { createHash, randomBytes } from "node:crypto";
import type { Router } from "../http/router.ts";
import { HttpError, badRequest } from "../http/errors.ts";
import { requireUser } from "../http/auth.ts";
import { readBody, readJsonObject, sendJson } from "../http/io.ts";
import { readMultipart } from "../http/multipart.ts";
import { optionalText, refuseUnknownKeys, requiredText } from "../http/fields.ts";
import { newId } from "../state/ids.ts";
import type { Store } from "../state/store.ts";

// Attachments and voice notes are held whole while they are read; scene
// uploads stream through and only their size and digest are kept.
const MULTIPART_LIMIT = 64 * 1024 * 1024;
const AUDIO_LIMIT = 25 * 1024 * 1024;
const SCENE_FILE_LIMIT = 1024 * 1024 * 1024;

export const FIXED_TRANSCRIPT = "Please summarise the open issues for the launch.";

interface UploadSlot {
  fileUrl: string;
  sizeBytes: number;
  hash: string | null;
  signature: string;
  done: boolean;
}

interface UploadState {
  slots: Map<string, UploadSlot>;
  // Digests of content already stored: the same bytes are never sent twice.
  stored: Map<string, string>;
}

// Keyed by the store, so a reset (a new store) forgets every upload too.
const states = new WeakMap<Store, UploadState>();

function stateOf(store: Store): UploadState {
  let state = states.get(store);
  if (!state) {
    state = { slots: new Map(), stored: new Map() };
    states.set(store, state);
  }
  return state;
}

function fileUrl(base: string, id: string, name: string): string {
  return `${base}/files/${id}/${encodeURIComponent(name)}`;
}

export function uploadRoutes(router: Router): void {
  router.add("POST", "/api/uploads/multipart", async (ctx) => {
    requireUser(ctx);
    const parts = readMultipart(ctx.req.headers["content-type"], await readBody(ctx.req, MULTIPART_LIMIT));
    const file = parts.find((p) => p.name === "file" && p.filename !== null);
    if (!file) throw badRequest("form field file is required");
    sendJson(ctx.res, 200, { fileUrl: fileUrl(ctx.runtime.baseUrl, newId("fil"), file.filename!), size: file.data.length });
  });

  router.add("POST", "/api/uploads/presign", async (ctx) => {
    requireUser(ctx);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["filename", "contentType", "sizeBytes", "hash"]);
    const filename = requiredText(body, "filename");
    requiredText(body, "contentType");
    const sizeBytes = body.sizeBytes;
    if (typeof sizeBytes !== "number" || !Number.isInteger(sizeBytes) || sizeBytes < 0) throw badRequest("sizeBytes must be a whole number");
    if (sizeBytes > SCENE_FILE_LIMIT) throw badRequest(`sizeBytes over the ${SCENE_FILE_LIMIT} byte limit`);
    const hash = optionalText(body, "hash") ?? null;
    if (hash !== null && !/^[0-9a-f]{64}$/.test(hash)) throw badRequest("hash must be 64 lower-case hexadecimal digits");
    const state = stateOf(ctx.runtime.store);
    const known = hash === null ? undefined : state.stored.get(hash);
    if (known) {
      sendJson(ctx.res, 200, { fileUrl: known });
      return;
    }
    const id = newId("fil");
    const slot: UploadSlot = { fileUrl: fileUrl(ctx.runtime.baseUrl, id, filename), sizeBytes, hash, signature: randomBytes(16).toString("hex"), done: false };
    state.slots.set(id, slot);
    sendJson(ctx.res, 200, { uploadUrl: `${ctx.runtime.baseUrl}/storage/${id}?signature=${slot.signature}`, fileUrl: slot.fileUrl });
  });

  // The presigned address: the signature in the query is the only credential,
  // as with a storage service; the bytes are counted and digested, not kept.
  router.add("PUT", "/storage/:id", async (ctx) => {
    const state = stateOf(ctx.runtime.store);
    const slot = state.slots.get(ctx.params.id!);
    if (!slot || slot.done || ctx.query.get("signature") !== slot.signature) {
      ctx.req.resume();
      throw new HttpError(403, "signature does not match");
    }
    const digest = createHash("sha256");
    let received = 0;
    await new Promise<void>((resolve, reject) => {
      ctx.req.on("data", (chunk: Buffer) => {
        received += chunk.length;
        if (received <= slot.sizeBytes) digest.update(chunk);
      });
      ctx.req.on("end", resolve);
      ctx.req.on("error", reject);
    });
    if (received !== slot.sizeBytes) throw badRequest(`expected ${slot.sizeBytes} bytes, received ${received}`);
    const hash = digest.digest("hex");
    if (slot.hash !== null && slot.hash !== hash) throw badRequest("content does not match the announced hash");
    slot.done = true;
    state.slots.delete(ctx.params.id!);
    state.stored.set(hash, slot.fileUrl);
    ctx.res.writeHead(200).end();
  });

  router.add("POST", "/api/transcribe", async (ctx) => {
    requireUser(ctx);
    const parts = readMultipart(ctx.req.headers["content-type"], await readBody(ctx.req, AUDIO_LIMIT));
    const audio = parts.find((p) => p.name === "audio");
    if (!audio || audio.data.length === 0) {
      sendJson(ctx.res, 400, { error: "audio is required" });
      return;
    }
    sendJson(ctx.res, 200, { transcript: FIXED_TRANSCRIPT });
  });
}
