import { getServerUrl, getToken } from "../api/session";
import { readAnswerText } from "../api/readTextUpTo";
import { sceneUploadErrorText } from "./serviceErrorText";
import { NETWORK_ERROR_TEXT, isSuccess, sendWithProgress } from "./sendWithProgress";
import { sha256Hex } from "./sha256";
import { HASH_LIMIT, contentTypeOf, oversizeText } from "./uploadSize";

export interface SceneUploadResult {
  url: string;
  name: string;
  size: number;
  // Absent when the file was stored but the scene did not take its asset.
  assetId?: string;
  assetError?: string;
}

export interface ServiceAccess {
  server: string;
  token: string | null;
}

function storedAccess(): ServiceAccess {
  return { server: getServerUrl(), token: getToken() };
}

function bearer(token: string | null): Record<string, string> {
  return token ? { Authorization: `Bearer ${token}` } : {};
}

async function postJson(url: string, token: string | null, body: unknown): Promise<Response> {
  try {
    return await fetch(url, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...bearer(token) },
      body: JSON.stringify(body),
    });
  } catch {
    throw new Error(NETWORK_ERROR_TEXT);
  }
}

// One file into a scene: announce it (with its digest when small enough to
// hold), send the bytes where the service says unless it has them already,
// then add the file asset.
export async function uploadToScene(
  file: File,
  sceneId: string,
  onProgress: (fraction: number) => void,
  access: ServiceAccess = storedAccess(),
): Promise<SceneUploadResult> {
  const refusal = oversizeText(file);
  if (refusal) throw new Error(refusal);
  const contentType = contentTypeOf(file);

  const announce: Record<string, unknown> = { filename: file.name, contentType, sizeBytes: file.size };
  if (file.size <= HASH_LIMIT) announce.hash = await sha256Hex(file);
  const presign = await postJson(`${access.server}/api/uploads/presign`, access.token, announce);
  const presignBody = await readAnswerText(presign);
  if (!isSuccess(presign.status)) throw new Error(sceneUploadErrorText(presign.status, presignBody, "Could not start upload"));
  const { uploadUrl, fileUrl } = parseObject(presignBody);
  if (typeof fileUrl !== "string" || fileUrl === "") throw new Error("Could not start upload: the service gave no file address");

  if (typeof uploadUrl === "string" && uploadUrl !== "") {
    // The File itself is the body, so the browser reads it from disk as it sends.
    const put = await sendWithProgress({ method: "PUT", url: uploadUrl, headers: { "Content-Type": contentType }, body: file, onProgress });
    if (!isSuccess(put.status)) throw new Error(`Upload failed (${put.status})`);
  }
  onProgress(1);

  const result: SceneUploadResult = { url: fileUrl, name: file.name, size: file.size };
  try {
    result.assetId = await createFileAsset(access, sceneId, file, contentType, fileUrl);
  } catch (error) {
    console.error("[upload] file stored but asset creation failed:", error);
    result.assetError = (error as Error).message;
  }
  return result;
}

async function createFileAsset(access: ServiceAccess, sceneId: string, file: File, contentType: string, fileUrl: string): Promise<string> {
  const response = await postJson(`${access.server}/api/scenes/${encodeURIComponent(sceneId)}/assets`, access.token, {
    name: file.name,
    description: "",
    type: "quenro/file",
    externalId: "",
    metadata: { url: fileUrl, mime_type: contentType, filename: file.name, size_bytes: file.size },
  });
  const body = await readAnswerText(response);
  if (!isSuccess(response.status)) throw new Error(sceneUploadErrorText(response.status, body, "Could not add file to scene"));
  const id = parseObject(body).id;
  if (typeof id !== "string" || id === "") throw new Error("Could not add file to scene: the service answered no asset id");
  return id;
}

function parseObject(body: string): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(body);
    return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}
