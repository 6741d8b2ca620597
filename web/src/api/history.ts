import { getServerUrl, getToken } from "./session";

export interface HistoryActor {
  type?: string;
  name?: string;
  id?: string;
}

export interface HistoryCommit {
  hash: string;
  parentHash?: string;
  message: string;
  timestamp: string;
  actor?: HistoryActor;
  changedAssetCount?: number;
  preview?: { name?: string }[];
}

export const HISTORY_LIMIT = 40;

// A plain request: the failure is the status code alone, which the history
// sheet shows in its own words.
export async function fetchSceneHistory(sceneId: string, signal?: AbortSignal): Promise<HistoryCommit[]> {
  const headers: Record<string, string> = {};
  const token = getToken();
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(`${getServerUrl()}/api/scenes/${encodeURIComponent(sceneId)}/history?limit=${HISTORY_LIMIT}`, {
    headers,
    signal,
  });
  if (!response.ok) throw new Error(String(response.status));
  const answer = (await response.json()) as { commits?: unknown };
  return Array.isArray(answer?.commits) ? (answer.commits as HistoryCommit[]) : [];
}
