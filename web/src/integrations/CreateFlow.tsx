import type { AssetTypeDef, Integration } from "../api/integrations";
import type { CreateDef } from "../api/integrationTypes";
import { UNSUPPORTED_FLOW_PAGE } from "../config";
import { ConnectAccount } from "./ConnectAccount";
import { CreateForm } from "./CreateForm";
import { flowKind, methodWords } from "./createFlow";
import { ProviderGlyph } from "./ProviderGlyph";

interface CreateFlowProps {
  entry: Integration;
  type: AssetTypeDef;
  create: CreateDef;
  worldId: string;
  sceneId: string;
  onReload: () => Promise<Integration[] | null>;
  // The account connection took: the entry as the reloaded list has it.
  onConnected: (entry: Integration) => void;
  onCreated: () => void;
  onBack: () => void;
}

export function CreateFlow({ entry, type, create, worldId, sceneId, onReload, onConnected, onCreated, onBack }: CreateFlowProps) {
  const kind = flowKind(create);
  if (kind === "connect") {
    return <ConnectAccount entry={entry} create={create} worldId={worldId} onReload={onReload} onConnected={onConnected} onCancel={onBack} />;
  }
  if (kind === "form") {
    return <CreateForm entry={entry} type={type} create={create} worldId={worldId} sceneId={sceneId} onCreated={onCreated} onCancel={onBack} />;
  }
  return (
    <div className="ab-flow">
      <ProviderGlyph integration={entry} size={72} />
      <h3 className="ab-flow-title">{type.name}</h3>
      <p className="ab-flow-text">
        This flow ({methodWords(create.method ?? "")}) isn't supported in the desktop client yet — open the iOS app or{" "}
        <a href={UNSUPPORTED_FLOW_PAGE} target="_blank" rel="noopener noreferrer">
          {UNSUPPORTED_FLOW_PAGE}
        </a>{" "}
        to complete setup.
      </p>
      <button type="button" className="button" onClick={onBack}>
        Back
      </button>
    </div>
  );
}
