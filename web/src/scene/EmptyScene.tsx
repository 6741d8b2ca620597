import { useEffect, useState } from "react";
import { cachedIntegrations, listIntegrations, type Integration } from "../api/integrations";
import { fetchWelcome, type WelcomeSuggestion } from "../api/sceneAssets";
import { ProviderGlyph } from "../integrations/ProviderGlyph";

// The integrations offered first, in this order, when the world has them.
const STARTERS = ["github", "google_sheets", "gmail", "slack", "google_calendar", "figma"];

export function starterIntegrations(list: unknown): Integration[] {
  if (!Array.isArray(list)) return [];
  const byId = new Map(list.filter((i) => i && typeof i === "object").map((i: Integration) => [String(i.id), i]));
  return STARTERS.flatMap((id) => (byId.has(id) ? [byId.get(id)!] : []));
}

export function readSuggestions(answer: unknown): WelcomeSuggestion[] {
  const list = (answer as { suggestions?: unknown } | null)?.suggestions;
  if (!Array.isArray(list)) return [];
  return list.filter(
    (s): s is WelcomeSuggestion => !!s && typeof s.label === "string" && typeof s.prompt === "string",
  );
}

interface EmptySceneProps {
  sceneId: string;
  worldId: string;
  onAddAssets: () => void;
  onAsk: (prompt: string) => void;
}

export function EmptyScene({ sceneId, worldId, onAddAssets, onAsk }: EmptySceneProps) {
  const [integrations, setIntegrations] = useState<Integration[]>(() => starterIntegrations(cachedIntegrations(worldId).providers));
  const [suggestions, setSuggestions] = useState<WelcomeSuggestion[]>([]);

  useEffect(() => {
    let alive = true;
    listIntegrations(worldId).then(
      (list) => alive && setIntegrations(starterIntegrations(list)),
      () => {},
    );
    fetchWelcome(sceneId).then(
      (answer) => alive && setSuggestions(readSuggestions(answer)),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, [sceneId, worldId]);

  return (
    <section className="empty-scene">
      <h2 className="empty-scene-title">Set the scene</h2>
      <p className="muted">Connect assets to get started.</p>
      {integrations.length > 0 && (
        <div className="empty-scene-integrations">
          {integrations.map((integration) => (
            <button key={String(integration.id)} type="button" className="empty-scene-integration" onClick={onAddAssets}>
              <ProviderGlyph integration={integration} size={44} />
              <span>{String(integration.name ?? integration.id)}</span>
            </button>
          ))}
        </div>
      )}
      <button type="button" className="button" onClick={onAddAssets}>
        Browse all integrations
      </button>
      {suggestions.length > 0 && (
        <div className="empty-scene-suggestions">
          <span className="empty-scene-label">Or try asking</span>
          {suggestions.map((s) => (
            <button key={s.label + s.prompt} type="button" className="suggestion-chip" onClick={() => onAsk(s.prompt)}>
              {s.label}
            </button>
          ))}
        </div>
      )}
    </section>
  );
}
