import { apiRequest } from "../api/request";
import type { ScheduleSpec } from "./scheduleSpec";
import { subscriptionFromSchedule } from "./subscription";

// The service calls behind schedules. Each fails with the service's error
// text; the scene pane shows it.

export interface SchedulePreview {
  runs: string[];
  summary: string | null;
}

export async function previewSchedule(spec: ScheduleSpec, signal?: AbortSignal): Promise<SchedulePreview> {
  const body = typeof spec.interval_seconds === "number" ? { interval_seconds: spec.interval_seconds } : { cron: spec.cron };
  const answer = await apiRequest<{ runs?: unknown; summary?: unknown }>("/api/schedule/preview", {
    auth: true,
    method: "POST",
    body: JSON.stringify(body),
    signal,
  });
  return {
    runs: Array.isArray(answer?.runs) ? answer.runs.filter((r): r is string => typeof r === "string") : [],
    summary: typeof answer?.summary === "string" ? answer.summary : null,
  };
}

export async function createSubscription(sceneId: string, prompt: string, spec: ScheduleSpec): Promise<void> {
  const body = { graders: ["always"], scene_id: sceneId, ...subscriptionFromSchedule(prompt, spec) };
  await apiRequest("/api/subscriptions", { auth: true, method: "POST", body: JSON.stringify(body) });
}

export async function updateSubscription(id: string, prompt: string, spec: ScheduleSpec): Promise<void> {
  await patch(id, subscriptionFromSchedule(prompt, spec));
}

// Pause and resume send `enabled` alone, so nothing else of the schedule moves.
export async function setSubscriptionEnabled(id: string, enabled: boolean): Promise<void> {
  await patch(id, { enabled });
}

export async function triggerSubscription(id: string): Promise<void> {
  await apiRequest(`/api/subscriptions/${id}/trigger`, { auth: true, method: "POST", body: "{}" });
}

export async function deleteSubscription(id: string): Promise<void> {
  await apiRequest(`/api/subscriptions/${id}`, { auth: true, method: "DELETE" });
}

async function patch(id: string, body: unknown): Promise<void> {
  await apiRequest(`/api/subscriptions/${id}`, { auth: true, method: "PATCH", body: JSON.stringify(body) });
}
