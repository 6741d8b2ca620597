import { useCallback, useEffect, useRef, useState } from "react";
import type { SceneNode } from "../api/resources";
import { createNode, type CreateKind } from "../api/workspace";
import { tintColor } from "../shell/WorldBadge";
import { Glyph } from "../ui/glyphs/glyphs";
import { ErrorLine } from "./ErrorLine";
import { SHEET_DETENTS, Sheet } from "./Sheet";
import { useIconSuggestion } from "./useIconSuggestion";

interface CreateSheetProps {
  open: boolean;
  // The world a new scene goes into; absent, the sheet makes a world.
  parentId?: string;
  onClose: () => void;
  onCreated: (node: SceneNode) => void;
}

export function CreateSheet({ open, ...rest }: CreateSheetProps) {
  if (!open) return null;
  return <CreateForm {...rest} />;
}

function CreateForm({ parentId, onClose, onCreated }: Omit<CreateSheetProps, "open">) {
  const kind: CreateKind = parentId === undefined ? "world" : "scene";
  const noun = kind === "world" ? "World" : "Scene";
  const [name, setName] = useState("");
  const [glyph, setGlyph] = useState(kind === "world" ? "building.2" : "cube");
  const [tint, setTint] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const picked = useRef(false);
  const nameField = useRef<HTMLInputElement>(null);

  useEffect(() => nameField.current?.focus(), []);

  const applySuggestion = useCallback((icon: string | undefined, suggested: string | undefined) => {
    if (icon) setGlyph(icon);
    if (suggested) setTint(suggested);
  }, []);
  useIconSuggestion(name, kind, picked, applySuggestion);

  const create = async () => {
    const trimmed = name.trim();
    if (trimmed === "" || creating) return;
    setError(null);
    setCreating(true);
    try {
      onCreated(await createNode(kind, { name: trimmed, parentId, iconName: glyph, tint }));
    } catch (e) {
      setError((e as Error).message);
    } finally {
      setCreating(false);
    }
  };

  const colour = tintColor(tint);
  const header = (
    <header className="settings-head">
      <button type="button" className="settings-cancel" onClick={onClose} disabled={creating}>
        Cancel
      </button>
      <h2 className="settings-head-title">New {noun}</h2>
      <button type="button" className="settings-done focus-ring" onClick={create} disabled={creating || name.trim() === ""}>
        {creating ? "Creating…" : "Create"}
      </button>
    </header>
  );

  return (
    <Sheet title={`New ${noun}`} className="create-scene-sheet" {...SHEET_DETENTS.create} onClose={onClose} header={header}>
      <div className="create-scene-body">
        <button
          type="button"
          className="create-scene-glyph"
          title="Icon & color"
          aria-label="Icon and color"
          style={
            colour
              ? { color: colour, background: `color-mix(in srgb, ${colour} 18%, transparent)` }
              : { color: "var(--accent)", background: "var(--elevated)" }
          }
          onClick={() => {
            picked.current = true;
          }}
        >
          <Glyph name={glyph} size={44} />
        </button>
        <label className="field-label" htmlFor="create-scene-name">
          Name
        </label>
        <input
          ref={nameField}
          id="create-scene-name"
          className="create-scene-name field-input"
          placeholder={`${noun} name`}
          spellCheck={false}
          autoComplete="off"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              void create();
            }
          }}
        />
        <ErrorLine error={error} />
      </div>
    </Sheet>
  );
}
