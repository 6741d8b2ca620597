import type { SceneNode } from "../api/resources";
import { Glyph } from "../ui/glyphs/glyphs";
import { WorldBadge } from "./WorldBadge";

interface WorldPickerProps {
  worlds: SceneNode[] | null;
  current: SceneNode | null;
  menuOpen: boolean;
  onToggleMenu: () => void;
  onChoose: (world: SceneNode) => void;
  onNewWorld: () => void;
  onWorldSettings: () => void;
  onNewScene: () => void;
}

export function WorldPicker(props: WorldPickerProps) {
  const { worlds, current, menuOpen } = props;
  return (
    <div className="world-picker">
      <div className="world-picker-row">
        <button
          type="button"
          className="world-picker-button"
          disabled={worlds === null}
          title={current ? `Switch world (${current.name})` : "Switch world"}
          aria-expanded={menuOpen}
          onClick={props.onToggleMenu}
        >
          <WorldBadge world={current} />
          <span className="world-picker-name">
            {worlds === null ? <span className="skel" style={{ width: 90, height: 12 }} /> : current ? current.name : "No worlds"}
          </span>
          <Glyph name="chevron.down" size={13} />
        </button>
        <button
          type="button"
          className="icon-button"
          title="New scene"
          aria-label="New scene"
          disabled={!current}
          onClick={props.onNewScene}
        >
          +
        </button>
      </div>
      {menuOpen && worlds !== null && (
        <div className="world-menu menu-panel" role="menu">
          <div className="world-menu-list">
            {worlds.map((world) => (
              <button
                key={world.id}
                type="button"
                role="menuitemradio"
                aria-checked={world.id === current?.id}
                className={"world-menu-item" + (world.id === current?.id ? " current" : "")}
                onClick={() => props.onChoose(world)}
              >
                <WorldBadge world={world} />
                <span>{world.name}</span>
              </button>
            ))}
          </div>
          <div className="world-menu-footer">
            <button type="button" className="world-menu-item" onClick={props.onNewWorld}>
              New world
            </button>
            {current && (
              <button
                type="button"
                className="world-menu-item"
                title="World settings"
                aria-label="World settings"
                onClick={props.onWorldSettings}
              >
                World settings
              </button>
            )}
          </div>
        </div>
      )}
    </div>
  );
}
