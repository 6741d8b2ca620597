import { apiRequest } from "./request";

// Schedules are subscriptions of the service; the scene pane creates,
// changes, runs and deletes them through these calls.

export function createSubscription(sceneId: string, record: Record<string, unknown>): Promise<unknown> {
  return apiRequest("/api/subscriptions", {
    auth: true,
    method: "POST",
    body: JSON.stringify({ graders: ["always"], scene_id: sceneId, ...record }),
  });
}

export function updateSubscription(id: string, change: Record<string, unknown>): Promise<unknown> {
  return apiRequest(`/api/subscriptions/${id}`, { auth: true, method: "PATCH", body: JSON.stringify(change) });
}

export function triggerSubscription(id: string): Promise<unknown> {
  return apiRequest(`/api/subscriptions/${id}/trigger`, { auth: true, method: "POST", body: "{}" });
}

export function deleteSubscription(id: string): Promise<unknown> {
  return apiRequest(`/api/subscriptions/${id}`, { auth: true, method: "DELETE" });
}
