// The create form is typed by the client's own definition, so what the
// stand-in serves cannot drift from what the app reads.
import type { CreateDef } from "../../../web/src/api/integrationTypes.ts";
import { newId } from "./ids.ts";
import { CATALOG, PROVIDERS, seedItems } from "./seedIntegrations.ts";

export interface AssetTypeRecord {
  id: string;
  name: string;
  icon: string;
  hasSearch: boolean;
  crud?: {
    create?: CreateDef;
    delete?: { confirm?: string };
  };
}

export interface IntegrationDef {
  id: string;
  name: string;
  color: string;
  icon: string;
  requiresConnection: boolean;
  oauthProvider?: string;
  instructionText?: string;
  connectedAtStart?: boolean;
  assetTypes: AssetTypeRecord[];
}

export interface ItemRecord {
  id: string;
  name: string;
  description: string;
  accountId?: string;
  parentId?: string;
  metadata?: Record<string, unknown>;
}

// Which accounts each world has connected and what each provider holds.
// Items are shared by every world: the stand-in has one account per provider.
export class IntegrationState {
  private readonly connected = new Map<string, Set<string>>();
  private readonly items = seedItems();

  private connections(worldId: string): Set<string> {
    let set = this.connected.get(worldId);
    if (!set) {
      set = new Set(PROVIDERS.filter((p) => p.connectedAtStart).map((p) => p.id));
      this.connected.set(worldId, set);
    }
    return set;
  }

  providers(worldId: string) {
    const connected = this.connections(worldId);
    return PROVIDERS.map(({ connectedAtStart: _, ...p }) => ({ ...p, connected: connected.has(p.id) }));
  }

  catalog() {
    return CATALOG.map((p) => ({ ...p, connected: false }));
  }

  find(worldId: string, providerId: string) {
    return [...this.providers(worldId), ...this.catalog()].find((p) => p.id === providerId);
  }

  // A sign-in at a provider connects every integration that signs in there.
  connect(worldId: string, signInProvider: string): string[] {
    const names: string[] = [];
    for (const p of PROVIDERS) {
      if ((p.oauthProvider ?? p.id) !== signInProvider) continue;
      this.connections(worldId).add(p.id);
      names.push(p.name);
    }
    return names;
  }

  list(providerId: string, typeId: string): ItemRecord[] {
    return this.items.get(`${providerId}/${typeId}`) ?? [];
  }

  create(providerId: string, typeId: string, name: string, description: string): ItemRecord {
    const item = { id: newId("itm"), name, description };
    this.items.set(`${providerId}/${typeId}`, [...this.list(providerId, typeId), item]);
    return item;
  }

  remove(providerId: string, typeId: string, itemId: string): boolean {
    const list = this.list(providerId, typeId);
    const left = list.filter((i) => i.id !== itemId);
    this.items.set(`${providerId}/${typeId}`, left);
    return left.length < list.length;
  }
}
