import type { ReactNode } from "react";
import { DropZone } from "../uploads/DropZone";
import { PendingUploads } from "../uploads/PendingUploads";
import { useSceneDrop } from "../uploads/useSceneDrop";

interface SceneUploadsProps {
  serverUrl: string;
  token: string | null;
  sceneId: string;
  enabled: boolean;
  onAdded: () => void;
  children: ReactNode;
}

// Files dropped anywhere on the pane's body become assets of the scene.
export function SceneUploads({ serverUrl, token, sceneId, enabled, onAdded, children }: SceneUploadsProps) {
  const drop = useSceneDrop({ server: serverUrl, token, sceneId, enabled, onAdded });
  return (
    <div className="quenro-drop-host scene-drop-host" {...drop.handlers}>
      {drop.dragging && <DropZone />}
      {drop.pending.length > 0 && <PendingUploads rows={drop.pending} onDismiss={drop.dismiss} />}
      {children}
    </div>
  );
}
