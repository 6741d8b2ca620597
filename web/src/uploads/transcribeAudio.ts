import { readAnswerText } from "../api/readTextUpTo";
import { getServerUrl, getToken } from "../api/session";

export function recordingFileName(type: string): string {
  if (type.includes("webm")) return "voice.webm";
  if (type.includes("ogg")) return "voice.ogg";
  return "voice.wav";
}

// The voice input's recording, sent as a form; the service answers the text.
export async function transcribeAudio(recording: Blob, orgId?: string): Promise<string> {
  const form = new FormData();
  form.append("audio", recording, recordingFileName(recording.type));
  if (orgId) form.append("orgId", orgId);
  const token = getToken();
  const response = await fetch(`${getServerUrl()}/api/transcribe`, {
    method: "POST",
    headers: token ? { Authorization: `Bearer ${token}` } : {},
    body: form,
  });
  if (!response.ok) {
    const text = await readAnswerText(response);
    throw new Error(text !== "" ? text : `${response.status} ${response.statusText}`);
  }
  const answer = (await response.json()) as { transcript?: unknown; error?: unknown } | null;
  if (typeof answer?.error === "string" && answer.error !== "") throw new Error(answer.error);
  return typeof answer?.transcript === "string" ? answer.transcript : "";
}
