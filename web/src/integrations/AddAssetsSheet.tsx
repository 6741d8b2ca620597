import { useCallback, useEffect, useState } from "react";
import { cachedIntegrations, listCatalog, listIntegrations, type Integration } from "../api/integrations";
import { SHEET_DETENTS, Sheet } from "../sheets/Sheet";
import { CreateFlow } from "./CreateFlow";
import { ProviderDetail } from "./ProviderDetail";
import { ProviderGrid } from "./ProviderGrid";

export interface SceneAssetRef {
  id: string;
  type?: string | null;
  external_id?: string | null;
}

interface AddAssetsSheetProps {
  open: boolean;
  worldId: string;
  sceneId: string;
  // Every asset of the scene, hidden types included.
  assets: readonly SceneAssetRef[];
  onClose: () => void;
  onAssetAdded: () => void;
  onAssetRemoved: (assetId: string) => void;
}

type Screen =
  | { kind: "grid" }
  | { kind: "provider"; entry: Integration; typeId: string | null }
  | { kind: "create"; entry: Integration; typeId: string };

export function AddAssetsSheet({ open, ...rest }: AddAssetsSheetProps) {
  if (!open) return null;
  return <AssetBrowser {...rest} />;
}

function useIntegrationLists(worldId: string) {
  const [integrations, setIntegrations] = useState<Integration[] | null>(() => cachedIntegrations(worldId).providers ?? null);
  const [catalog, setCatalog] = useState<Integration[]>(() => cachedIntegrations(worldId).catalog ?? []);
  const [error, setError] = useState<string | null>(null);

  // Answers the integration list it loaded, or null when that failed.
  const reload = useCallback(async (): Promise<Integration[] | null> => {
    let loaded: Integration[] | null = null;
    try {
      loaded = await listIntegrations(worldId);
      setIntegrations(loaded);
      setError(null);
    } catch (e) {
      setError((e as Error).message);
    }
    try {
      const list = await listCatalog(worldId);
      setCatalog(Array.isArray(list) ? list : []);
    } catch {
      setCatalog([]);
    }
    return loaded;
  }, [worldId]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { integrations, catalog, error, reload };
}

function AssetBrowser({ worldId, sceneId, assets, onClose, onAssetAdded, onAssetRemoved }: Omit<AddAssetsSheetProps, "open">) {
  const lists = useIntegrationLists(worldId);
  const [screen, setScreen] = useState<Screen>({ kind: "grid" });
  const [search, setSearch] = useState("");

  const types = screen.kind === "grid" ? [] : (screen.entry.assetTypes ?? []);
  const type = screen.kind === "grid" ? undefined : (types.find((t) => t.id === screen.typeId) ?? types[0]);
  const create = screen.kind === "create" ? type?.crud?.create : undefined;

  const back = () => {
    if (screen.kind === "create") setScreen({ kind: "provider", entry: screen.entry, typeId: screen.typeId });
    else setScreen({ kind: "grid" });
  };

  const title =
    screen.kind === "grid"
      ? "Add Assets"
      : screen.kind === "provider"
        ? screen.entry.name
        : create?.buttonLabel || `Add ${type?.name ?? ""}`;

  const header = (
    <header className="ab-head settings-head">
      {screen.kind === "grid" ? (
        <button type="button" className="icon-button ab-back" aria-label="Close" onClick={onClose}>
          ✕
        </button>
      ) : (
        <button type="button" className="icon-button ab-back" aria-label="Back" onClick={back}>
          ‹
        </button>
      )}
      <h2 className="settings-head-title">{title}</h2>
      <button type="button" className="settings-done focus-ring" onClick={onClose}>
        Done
      </button>
    </header>
  );

  return (
    <Sheet title="Add Assets" className="asset-browser-sheet" {...SHEET_DETENTS.addAssets} onClose={onClose} header={header}>
      <div className="settings-body ab-body">
        {screen.kind === "grid" ? (
          <ProviderGrid
            integrations={lists.integrations}
            catalog={lists.catalog}
            error={lists.error}
            search={search}
            onSearch={setSearch}
            onPick={(entry) => setScreen({ kind: "provider", entry, typeId: entry.assetTypes?.[0]?.id ?? null })}
          />
        ) : !type ? null : screen.kind === "provider" ? (
          <ProviderDetail
            entry={screen.entry}
            type={type}
            worldId={worldId}
            sceneId={sceneId}
            sceneAssets={assets}
            onChooseType={(typeId) => setScreen({ kind: "provider", entry: screen.entry, typeId })}
            onCreate={() => setScreen({ kind: "create", entry: screen.entry, typeId: type.id })}
            onAssetAdded={onAssetAdded}
            onAssetRemoved={onAssetRemoved}
          />
        ) : (
          create && (
            <CreateFlow
              entry={screen.entry}
              type={type}
              create={create}
              worldId={worldId}
              sceneId={sceneId}
              onReload={lists.reload}
              onConnected={(connected) => setScreen({ kind: "provider", entry: connected, typeId: type.id })}
              onCreated={() => {
                onAssetAdded();
                setScreen({ kind: "provider", entry: screen.entry, typeId: type.id });
              }}
              onBack={back}
            />
          )
        )}
      </div>
    </Sheet>
  );
}
