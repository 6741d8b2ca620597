import "./chatPanel.css";
import { useCallback, useMemo } from "react";
import { getServerUrl, getToken } from "../api/session";
import type { AssetRenderer } from "../chat/parts/AssetPreview";
import { ChatSurface } from "../chat/surface/ChatSurface";
import { draftKeyFor } from "../host/draftKey";
import { useHostHarness } from "../host/useHostHarness";
import { PinPreview } from "./PinPreview";
import { programModeOf } from "./programMode";

// The chat panel start mode: one new job in the scene, with this computer's
// tools at the agent's disposal and its previews pinnable to the scene.
export function V2ChatPanel({ sceneId }: { sceneId: string }) {
  const harness = useHostHarness();
  const programMode = useMemo(() => programModeOf(window.location.search), []);
  const renderAssetPreview = useCallback<AssetRenderer>(
    (preview, call) => <PinPreview sceneId={sceneId} preview={preview} call={call} />,
    [sceneId],
  );
  return (
    <div className="quenro-chat-panel" data-scene-id={sceneId}>
      <ChatSurface
        scene={sceneId}
        baseUrl={getServerUrl()}
        authToken={getToken() ?? ""}
        {...(programMode !== undefined ? { programMode } : {})}
        emptyHint="Ask anything. Tools, approvals, results all stream live."
        placeholder="Ask Quenro…"
        draftKey={draftKeyFor(`chat:${sceneId}:new-job`)}
        renderAssetPreview={renderAssetPreview}
        localHarness={harness.localHarness}
        clientToolTargetId={harness.clientToolTargetId}
        clientToolNames={harness.clientToolNames}
        {...(harness.onClientTool ? { onClientTool: harness.onClientTool } : {})}
      />
    </div>
  );
}
