import { getServerUrl, getToken } from "../api/session";
import { attachmentErrorText } from "./serviceErrorText";
import { isSuccess, sendWithProgress } from "./sendWithProgress";

export interface AttachmentResult {
  url: string;
  name: string;
  size: number;
}

// The composer's upload: one multipart request per file, with progress.
export async function uploadAttachment(file: File, onProgress: (fraction: number) => void, signal?: AbortSignal): Promise<AttachmentResult> {
  const form = new FormData();
  form.append("file", file);
  const token = getToken();
  const answer = await sendWithProgress({
    method: "POST",
    url: `${getServerUrl()}/api/uploads/multipart`,
    headers: token ? { Authorization: `Bearer ${token}` } : {},
    body: form,
    onProgress,
    signal,
  });
  if (!isSuccess(answer.status)) throw new Error(attachmentErrorText(answer.status, answer.statusText, answer.body));
  onProgress(1);
  let reply: unknown;
  try {
    reply = JSON.parse(answer.body);
  } catch {
    throw new Error("Upload succeeded but the server's reply was not JSON");
  }
  const fileUrl = (reply as { fileUrl?: unknown } | null)?.fileUrl;
  if (typeof fileUrl !== "string" || fileUrl === "") throw new Error("Upload succeeded but the server returned no file URL");
  return { url: fileUrl, name: file.name, size: file.size };
}
