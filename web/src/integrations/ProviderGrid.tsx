import { useEffect, useMemo, useRef } from "react";
import type { Integration } from "../api/integrations";
import { ErrorLine } from "../sheets/ErrorLine";
import { SearchField } from "../sheets/SearchField";
import { gridEntries, isDimmed } from "./providerMatch";
import { ProviderGlyph } from "./ProviderGlyph";

interface ProviderGridProps {
  integrations: Integration[] | null;
  catalog: Integration[];
  error: string | null;
  search: string;
  onSearch: (text: string) => void;
  onPick: (entry: Integration) => void;
}

export function ProviderGrid({ integrations, catalog, error, search, onSearch, onPick }: ProviderGridProps) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  const shown = useMemo(() => gridEntries(integrations ?? [], catalog, search), [integrations, catalog, search]);
  const connectedCount = (integrations ?? []).filter((i) => i.connected).length;
  const nothing = integrations !== null && shown.integrations.length === 0 && shown.catalog.length === 0;

  const tile = (entry: Integration) => (
    <button
      key={entry.id}
      type="button"
      className={"ab-provider-tile" + (isDimmed(entry, connectedCount) ? " dimmed" : "")}
      onClick={() => onPick(entry)}
    >
      <ProviderGlyph integration={entry} size={56} />
      <span className="ab-provider-name">{entry.name}</span>
    </button>
  );

  return (
    <div className="ab-grid-screen">
      <SearchField
        ref={field}
        className="ab-search"
        label="Search providers and assets"
        placeholder="Search providers and assets…"
        value={search}
        onChange={onSearch}
      />
      <ErrorLine error={error} />
      {integrations === null ? (
        <div className="ab-tiles" aria-hidden="true">
          {Array.from({ length: 8 }, (_, i) => (
            <span key={i} className="ab-provider-tile placeholder">
              <span className="skel" style={{ width: 56, height: 56, borderRadius: 14 }} />
              <span className="skel" style={{ width: 48, height: 10 }} />
            </span>
          ))}
        </div>
      ) : nothing ? (
        <p className="muted ab-empty">No providers match "{search}".</p>
      ) : (
        <>
          <div className="ab-tiles">{shown.integrations.map(tile)}</div>
          {shown.catalog.length > 0 && (
            <>
              <div className="ab-divider">
                <span>More integrations</span>
                <span className="ab-count">{shown.catalogCount}</span>
              </div>
              <div className="ab-tiles">{shown.catalog.map(tile)}</div>
            </>
          )}
        </>
      )}
    </div>
  );
}
