import { getServerUrl, getToken } from "../api/session";

export type JobFramePage = "v2-job" | "v2-chat";

// The service's job page for a job, or the scene's new-chat page before the
// job exists.
export function jobFramePage(jobId: string | null | undefined): JobFramePage {
  return jobId ? "v2-job" : "v2-chat";
}

// The address framed in the sheet. The page cannot be given a header, so the
// token rides along as `apiKey`; `program_mode` is passed through from the
// app's own address unchanged.
// Built as text: a server address the user typed oddly must not throw here.
export function jobFrameUrl(page: JobFramePage, id: string, { withToken = true } = {}): string {
  const query = new URLSearchParams();
  const token = withToken ? getToken() : null;
  if (token) query.set("apiKey", token);
  query.set("embed", "1");
  const mode = new URLSearchParams(window.location.search).get("program_mode");
  if (mode) query.set("program_mode", mode);
  return `${getServerUrl()}/${page}/${encodeURIComponent(id)}?${query}`;
}

// A job address that leaves this window (a browser tab, the clipboard) never
// carries the user's token: tabs keep history and pasted links travel.
export function withoutToken(address: string): string {
  try {
    const url = new URL(address);
    if (!url.searchParams.has("apiKey")) return address;
    url.searchParams.delete("apiKey");
    return url.toString();
  } catch {
    return address;
  }
}

export function frameOrigin(address: string): string | null {
  try {
    return new URL(address).origin;
  } catch {
    return null;
  }
}
