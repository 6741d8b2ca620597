import { apiRequest } from "./request";
import type { SceneNode } from "./resources";

// The service operations of the workspace sheets: creating worlds and
// scenes, members and usage.

export type CreateKind = "world" | "scene";

export interface NewNode {
  name: string;
  parentId?: string;
  iconName: string;
  tint: string | null;
}

export function createNode(kind: CreateKind, node: NewNode): Promise<SceneNode> {
  const body: Record<string, unknown> = { name: node.name };
  if (kind === "scene") body.parentId = node.parentId;
  body.iconName = node.iconName;
  if (node.tint) body.tint = node.tint;
  return apiRequest<SceneNode>(kind === "world" ? "/api/worlds" : "/api/scenes", {
    auth: true,
    method: "POST",
    body: JSON.stringify(body),
  });
}

export interface IconSuggestion {
  icon?: string;
  tint?: string;
}

export function suggestIcon(name: string, kind: CreateKind): Promise<IconSuggestion> {
  return apiRequest<IconSuggestion>("/api/suggest-icon", {
    auth: true,
    method: "POST",
    body: JSON.stringify({ name: name.trim(), type: kind === "world" ? "organization" : "scene" }),
  });
}

export interface Member {
  id: string;
  name?: string | null;
  github_username?: string | null;
  email?: string | null;
  avatar_url?: string | null;
  role: string;
  joined_at?: string | null;
  invited_at?: string | null;
}

export interface GithubUser {
  id: number;
  login: string;
  avatarUrl?: string;
  type?: string;
}

export interface GithubSuggestion {
  login: string;
  avatarUrl?: string;
  source?: string;
}

const membersPath = (sceneId: string) => `/api/scenes/${encodeURIComponent(sceneId)}/members`;

export async function listMembers(sceneId: string): Promise<Member[]> {
  const list = await apiRequest<unknown>(membersPath(sceneId), { auth: true });
  return Array.isArray(list) ? (list as Member[]) : [];
}

export async function githubSuggestions(): Promise<GithubSuggestion[]> {
  const answer = await apiRequest<{ suggestions?: unknown }>("/api/github/suggestions", { auth: true });
  return Array.isArray(answer?.suggestions) ? (answer.suggestions as GithubSuggestion[]) : [];
}

export async function searchGithubUsers(query: string): Promise<GithubUser[]> {
  const q = encodeURIComponent(query.trim());
  const list = await apiRequest<unknown>(`/api/github/users/search?q=${q}&limit=8`, { auth: true });
  return Array.isArray(list) ? (list as GithubUser[]) : [];
}

export type MemberInvite =
  | { email: string; role: "member" }
  | { githubId: number; githubUsername: string; name: string; role: "member" };

export function addMember(sceneId: string, invite: MemberInvite): Promise<Member> {
  return apiRequest<Member>(membersPath(sceneId), { auth: true, method: "POST", body: JSON.stringify(invite) });
}

export function removeMember(sceneId: string, memberId: string): Promise<unknown> {
  return apiRequest(`${membersPath(sceneId)}/${encodeURIComponent(memberId)}`, { auth: true, method: "DELETE" });
}

export interface UsageAnswer {
  totals: { estimatedCost: number; inputTokens: number; outputTokens: number; requestCount: number; hasEstimates: boolean };
  byDay: { date: string; cost: number }[];
  byProvider: {
    provider: string;
    cost: number;
    requestCount: number;
    hasEstimates: boolean;
    accounts: { name: string; cost: number; requestCount: number }[];
  }[];
  byModel: { model: string; cost: number; requestCount: number }[];
}

export type UsagePeriod = "day" | "week" | "month" | "all";

export function fetchUsage(scope: "org" | "scene", id: string, period: UsagePeriod): Promise<UsageAnswer> {
  const query = new URLSearchParams({ scope, id, period, breakdown: "all" });
  return apiRequest<UsageAnswer>(`/api/usage?${query}`, { auth: true });
}
