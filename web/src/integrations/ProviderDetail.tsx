import { useEffect, useMemo, useState, type MouseEvent } from "react";
import { browseProvider, providerAction, type AssetTypeDef, type BrowseItem, type Integration } from "../api/integrations";
import { createAsset, deleteSceneAsset } from "../api/resources";
import { tintColor } from "../shell/WorldBadge";
import { ErrorLine } from "../sheets/ErrorLine";
import { SearchField } from "../sheets/SearchField";
import { useBusyWork } from "../sheets/useBusyWork";
import { useContextMenu } from "../ui/contextMenu";
import { Glyph } from "../ui/glyphs/glyphs";
import { assetFromItem, deleteLabel, fillAdded } from "./createFlow";
import { filterItems } from "./providerMatch";
import type { SceneAssetRef } from "./AddAssetsSheet";

interface ProviderDetailProps {
  entry: Integration;
  type: AssetTypeDef;
  worldId: string;
  sceneId: string;
  sceneAssets: readonly SceneAssetRef[];
  onChooseType: (typeId: string) => void;
  onCreate: () => void;
  onAssetAdded: () => void;
  onAssetRemoved: (assetId: string) => void;
}

export function ProviderDetail({ entry, type, worldId, sceneId, sceneAssets, onChooseType, onCreate, onAssetAdded, onAssetRemoved }: ProviderDetailProps) {
  const [items, setItems] = useState<BrowseItem[] | null>(null);
  // Items with an action on their way, and whether it takes them out of the scene.
  const { busy, error, setError, run: withBusy } = useBusyWork<"adding" | "removing">();
  const [needsConnection, setNeedsConnection] = useState(false);
  const [filter, setFilter] = useState("");
  const assetType = `${entry.id}/${type.id}`;
  const [added, setAdded] = useState<{ type: string; map: ReadonlyMap<string, string> }>({ type: assetType, map: new Map() });
  const addedMap = added.type === assetType ? added.map : new Map<string, string>();
  const openMenu = useContextMenu().open;
  const colour = tintColor(entry.color) ?? "var(--accent)";

  useEffect(() => {
    setAdded((old) => {
      const base = old.type === assetType ? old.map : new Map<string, string>();
      const map = fillAdded(base, sceneAssets, assetType);
      return map === old.map ? old : { type: assetType, map };
    });
  }, [sceneAssets, assetType]);

  useEffect(() => {
    setItems(null);
    setError(null);
    setNeedsConnection(false);
    let current = true;
    browseProvider(entry.id, { worldId, type: type.id, sceneId }).then(
      (answer) => {
        if (!current) return;
        setItems(answer.items);
        setNeedsConnection(answer.needsConnection);
      },
      (e: Error) => current && setError(e.message),
    );
    return () => {
      current = false;
    };
  }, [entry.id, type.id, worldId, sceneId]);

  const setEntry = (itemId: string, assetId: string | null) =>
    setAdded((old) => {
      const map = new Map(old.type === assetType ? old.map : []);
      if (assetId === null) map.delete(itemId);
      else map.set(itemId, assetId);
      return { type: assetType, map };
    });

  const toggle = (item: BrowseItem) => {
    if (busy.has(item.id)) return;
    const assetId = addedMap.get(item.id);
    if (assetId === undefined) {
      void withBusy(item.id, "adding", async () => {
        const asset = await createAsset(sceneId, assetFromItem(entry, type, item));
        setEntry(item.id, asset.id);
        onAssetAdded();
      });
    } else {
      // The tick goes at once and comes back if the removal fails.
      setEntry(item.id, null);
      void withBusy(item.id, "removing", async () => {
        try {
          await deleteSceneAsset(sceneId, assetId);
        } catch (e) {
          setEntry(item.id, assetId);
          throw e;
        }
        onAssetRemoved(assetId);
      });
    }
  };

  const confirmText = type.crud?.delete?.confirm;
  const removeAtProvider = (item: BrowseItem) => {
    if (busy.has(item.id)) return;
    if (!window.confirm(confirmText || `Delete "${item.name}"?`)) return;
    void withBusy(item.id, "removing", async () => {
      const answer = await providerAction(entry.id, {
        orgId: worldId, sceneId, type: type.id, operation: "delete", itemId: item.id, accountId: item.accountId, parentId: item.parentId,
      });
      if (answer.error) throw new Error(answer.error);
      setItems((list) => list?.filter((i) => i.id !== item.id) ?? null);
      const assetId = addedMap.get(item.id);
      if (assetId !== undefined) {
        setEntry(item.id, null);
        onAssetRemoved(assetId);
      }
    });
  };

  // A row whose action still runs offers nothing else until it ends.
  const itemMenu = (event: MouseEvent, item: BrowseItem) => {
    if (busy.has(item.id)) {
      event.preventDefault();
      return;
    }
    openMenu(event, [{ label: deleteLabel(confirmText), danger: true, onSelect: () => removeAtProvider(item) }]);
  };

  const shown = useMemo(() => filterItems(items ?? [], filter), [items, filter]);
  const typeName = type.name.toLowerCase();
  const create = type.crud?.create;
  const tabs = entry.assetTypes ?? [];

  return (
    <div className="ab-detail">
      <div className="ab-tabs" role="tablist" aria-label={`${entry.name} asset types`}>
        {tabs.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={t.id === type.id}
            className={"ab-tab" + (t.id === type.id ? " selected" : "")}
            onClick={() => t.id !== type.id && onChooseType(t.id)}
          >
            <Glyph name={t.icon} size={13} />
            {t.name}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={type.name} className="ab-panel">
        {type.hasSearch !== false && (
          <SearchField className="ab-filter" label={`Filter ${typeName}`} placeholder={`Filter ${typeName}…`} value={filter} onChange={setFilter} />
        )}
        <ErrorLine error={error} />
        {items === null && error === null && <p className="muted ab-note">Loading…</p>}
        {needsConnection && (
          <p className="muted ab-note">
            Connect {entry.name} to browse {typeName}.
          </p>
        )}
        {shown.length > 0 && (
          <ul className="ab-items" aria-label={type.name}>
            {shown.map((item) => {
              const isAdded = addedMap.has(item.id);
              const working = busy.get(item.id);
              return (
                <li key={item.id} className="ab-item" onContextMenu={type.crud?.delete ? (e) => itemMenu(e, item) : undefined}>
                  <button type="button" className="ab-item-row" aria-pressed={isAdded} disabled={!!working} onClick={() => toggle(item)}>
                    <span className={"ab-check" + (isAdded ? " on" : "")} aria-hidden="true">
                      {isAdded ? "✓" : ""}
                    </span>
                    <span className="glyph-chip" style={{ color: colour, background: `color-mix(in srgb, ${colour} 18%, transparent)` }}>
                      <Glyph name={type.icon} size={14} />
                    </span>
                    <span className="ab-item-text">
                      <span className="ab-item-name">{item.name}</span>
                      {item.description && <span className="ab-item-description">{item.description}</span>}
                    </span>
                    {working && <span className="ab-item-state">{working === "removing" ? "Removing…" : "Adding…"}</span>}
                  </button>
                  {type.crud?.delete && (
                    <button
                      type="button"
                      className="icon-button ab-item-more"
                      aria-label={`Actions for ${item.name}`}
                      disabled={!!working}
                      onClick={(e) => {
                        const box = e.currentTarget.getBoundingClientRect();
                        itemMenu({ ...e, clientX: box.left, clientY: box.bottom, preventDefault: () => e.preventDefault(), stopPropagation: () => e.stopPropagation() } as MouseEvent, item);
                      }}
                    >
                      ⋯
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
        )}
        {items !== null && shown.length === 0 && !needsConnection && <p className="muted ab-note">No {typeName} yet.</p>}
        {create && (
          <button type="button" className="ab-connect-card" onClick={onCreate}>
            <span className="ab-connect-plus" aria-hidden="true">
              +
            </span>
            <span className="ab-connect-text">
              <span className="ab-connect-title">{create.buttonLabel || `Connect ${entry.name}`}</span>
              {create.buttonSubtitle && <span className="ab-connect-subtitle">{create.buttonSubtitle}</span>}
            </span>
            <span aria-hidden="true">›</span>
          </button>
        )}
      </div>
    </div>
  );
}
