import { Store } from "./state/store.ts";
import { seed } from "./state/seed.ts";
import type { UpdateKey } from "./update/minisign.ts";
import type { UpdateOffer } from "./update/offer.ts";
import { SyncHub } from "./sync/hub.ts";
import { ChatJobs } from "./chat/jobs.ts";
import { seedConversations } from "./chat/seedConversations.ts";
import { IntegrationState } from "./state/integrations.ts";

export interface ServiceOptions {
  testMode: boolean;
  // One line per request on standard output.
  logRequests?: boolean;
  seedPassword: string;
  updateKey: UpdateKey | null;
  updateOffer: UpdateOffer | null;
}

export interface HeartbeatRecord {
  asset_id: string;
  authorized: boolean;
  content_type: string | null;
  body: unknown;
  received_at: string;
}

export interface ScriptedFailure {
  method: string | null;
  path: string;
  status: number;
  body: string;
  remaining: number;
}

// Everything the service holds while it runs. `reset` brings it back to the
// state it started in, which is what each test starts from.
export class Runtime {
  store: Store;
  heartbeats: HeartbeatRecord[] = [];
  failures: ScriptedFailure[] = [];
  // The error text the next sign-in of any kind fails with.
  signInFailure: string | null = null;
  updateKey: UpdateKey | null;
  updateOffer: UpdateOffer | null;
  readonly sync = new SyncHub();
  chat = new ChatJobs();
  integrations = new IntegrationState();
  port = 0;

  constructor(readonly options: ServiceOptions) {
    this.store = seed(options.seedPassword);
    seedConversations(this.store, this.chat);
    this.updateKey = options.updateKey;
    this.updateOffer = options.updateOffer;
  }

  get baseUrl(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  reset(): void {
    this.sync.closeAll();
    this.store = seed(this.options.seedPassword);
    this.integrations = new IntegrationState();
    this.heartbeats = [];
    this.chat = new ChatJobs();
    seedConversations(this.store, this.chat);
    this.failures = [];
    this.signInFailure = null;
    this.updateKey = this.options.updateKey;
    this.updateOffer = this.options.updateOffer;
  }

  takeScriptedFailure(method: string, path: string): ScriptedFailure | undefined {
    const index = this.failures.findIndex((f) => f.path === path && (f.method === null || f.method === method));
    if (index < 0) return undefined;
    const failure = this.failures[index]!;
    failure.remaining -= 1;
    if (failure.remaining <= 0) this.failures.splice(index, 1);
    return failure;
  }

  takeSignInFailure(): string | null {
    const error = this.signInFailure;
    this.signInFailure = null;
    return error;
  }
}
