interface ScenePaneProps {
  sceneId: string;
  worldId: string;
  name: string;
  // Absent where there is no drawer to open (the demo's bare stage).
  onOpenDrawer?: () => void;
}

// Stands where the scene pane goes until it lands: it names the scene and
// offers the drawer in narrow windows.
export function ScenePanePlaceholder({ sceneId, worldId, name, onOpenDrawer }: ScenePaneProps) {
  return (
    <div className="scene-pane" data-scene-id={sceneId} data-world-id={worldId}>
      <header className="scene-pane-header">
        {onOpenDrawer && (
          <button type="button" className="icon-button narrow-only" aria-label="Open scenes" onClick={onOpenDrawer}>
            ☰
          </button>
        )}
        <h1 className="scene-pane-title">{name}</h1>
      </header>
    </div>
  );
}
