// Records as the service keeps and answers them. Keys are the service's own
// (snake case for records, as the front end reads them).
import { newId } from "./ids.ts";

export interface User {
  id: string;
  name: string;
  email: string;
  password_hash: string;
  github_username: string | null;
  avatar_url: string | null;
}

// Worlds are scenes without a parent: the service treats a world id as a
// scene id everywhere (children, assets, members, sync).
export interface SceneNode {
  id: string;
  slug: string;
  name: string;
  description: string;
  icon_name: string | null;
  tint: string | null;
  parent_id: string | null;
  is_visible_to_org: boolean;
  notify_on_complete: boolean;
  settings: { requireApproval: boolean } & Record<string, unknown>;
  is_archived: boolean;
  created_at: string;
  updated_at: string;
}

export interface Asset {
  id: string;
  type: string;
  name: string;
  description: string;
  icon: string | null;
  color: string | null;
  health: string | null;
  external_id: string | null;
  external_url: string | null;
  external_id_url: string | null;
  view_config: Record<string, unknown>;
  widget_data: Record<string, unknown> | null;
  fields: Record<string, unknown> | null;
  metadata: Record<string, unknown> | null;
  account_id: string | null;
  layer_slug: string | null;
  created_at: string;
  updated_at: string;
  refreshed_at: string | null;
}

export interface Member {
  id: string;
  name: string;
  github_username: string | null;
  email: string | null;
  avatar_url: string | null;
  role: string;
  joined_at: string | null;
  invited_at: string | null;
}

// A new member with a fresh id; what is not given is not known yet.
export function newMember(fields: Pick<Member, "name" | "role"> & Partial<Omit<Member, "id">>): Member {
  return { id: newId("mem"), github_username: null, email: null, avatar_url: null, joined_at: null, invited_at: null, ...fields };
}

export interface Job {
  id: string;
  title: string | null;
  prompt: string;
  last_message: string | null;
  status: string;
  run_status: string | null;
  origin: string;
  asset_ids: string[];
  affected_asset_ids: string[];
  user_name: string | null;
  agent_name: string | null;
  agent_icon: string | null;
  agent_color: string | null;
  message_count: number;
  created_at: string;
  updated_at: string;
  // A run of a schedule names the schedule's subscription id.
  parent_job_id?: string | null;
  // Present on the job that defines a schedule.
  schedule?: Record<string, unknown>;
  archived?: boolean;
}

export type PublicUser = Pick<User, "id" | "name" | "email">;

export function publicUser(user: User): PublicUser {
  return { id: user.id, name: user.name, email: user.email };
}
