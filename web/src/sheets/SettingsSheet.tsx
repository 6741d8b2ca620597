import { useEffect, useRef, useState } from "react";
import { updateScene, type SceneNode } from "../api/resources";
import { tintColor } from "../shell/WorldBadge";
import { Glyph } from "../ui/glyphs/glyphs";
import { ErrorLine } from "./ErrorLine";
import { SHEET_DETENTS, SettingsHead, Sheet } from "./Sheet";
import { Switch } from "./Switch";

interface SettingsSheetProps {
  scene: SceneNode | null;
  onClose: () => void;
  onUpdated: (scene: SceneNode) => void;
  onOpenMembers?: () => void;
  onOpenUsage?: () => void;
}

export function SettingsSheet({ scene, ...rest }: SettingsSheetProps) {
  if (!scene) return null;
  // A fresh form for each scene, so one scene's edits never show on another.
  return <SettingsForm key={scene.id} scene={scene} {...rest} />;
}

const flag = (value: unknown) => value !== false;

function sceneSettings(scene: SceneNode): Record<string, unknown> {
  const settings = scene.settings;
  return typeof settings === "object" && settings !== null && !Array.isArray(settings) ? (settings as Record<string, unknown>) : {};
}

function SettingsForm({ scene, onClose, onUpdated, onOpenMembers, onOpenUsage }: SettingsSheetProps & { scene: SceneNode }) {
  const [name, setName] = useState(scene.name);
  const [description, setDescription] = useState(scene.description ?? "");
  const [visible, setVisible] = useState(flag(scene.is_visible_to_org));
  const [notify, setNotify] = useState(flag(scene.notify_on_complete));
  const [approval, setApproval] = useState(flag(sceneSettings(scene).requireApproval));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const saved = useRef({ name: scene.name, description: scene.description ?? "" });
  const typedDescription = useRef(description);
  typedDescription.current = description;
  const skipNameBlur = useRef(false);

  // Answers whether the service took the change.
  const save = async (change: Record<string, unknown>): Promise<boolean> => {
    setSaving(true);
    setError(null);
    try {
      onUpdated(await updateScene(scene.id, change));
      return true;
    } catch (e) {
      setError((e as Error).message);
      return false;
    } finally {
      setSaving(false);
    }
  };

  // A text counts as saved only once the service has taken it: a refused
  // one is sent again on the next try, and Escape never brings it back.
  const saveName = async () => {
    const trimmed = name.trim();
    if (trimmed === "" || trimmed === saved.current.name) return;
    if (await save({ name: trimmed })) saved.current.name = trimmed;
  };

  const saveDescription = async (text: string) => {
    if (text === saved.current.description) return;
    if (await save({ description: text })) saved.current.description = text;
  };

  // A field that goes away while it has the focus gets no blur, so what was
  // typed into the context is saved when the sheet closes, however it closes.
  useEffect(() => () => void saveDescription(typedDescription.current), []); // eslint-disable-line react-hooks/exhaustive-deps

  const toggles = [
    { section: "Visibility", title: "Visible to all world members", hint: "Anyone in the world can see this scene",
      value: visible, set: setVisible, change: (v: boolean) => ({ isVisibleToOrg: v }) },
    { section: "Notifications", title: "Job completion alerts", hint: "Push notification when jobs finish",
      value: notify, set: setNotify, change: (v: boolean) => ({ notifyOnComplete: v }) },
    { section: "Actions", title: "Require approval for actions", hint: "Review and approve before tools run",
      value: approval, set: setApproval, change: (v: boolean) => ({ settings: { ...sceneSettings(scene), requireApproval: v } }) },
  ];

  const header = <SettingsHead title="Settings" onDone={onClose} doneLabel={saving ? "Saving…" : "Done"} busy={saving} />;

  return (
    <Sheet title="Scene settings" className="settings-sheet" {...SHEET_DETENTS.settings} onClose={onClose} header={header}>
      <div className="settings-body">
        <ErrorLine error={error} />
        <div className="settings-card settings-name-row">
          <span style={{ color: tintColor(scene.tint) ?? "var(--muted)" }}>
            <Glyph name={scene.icon_name || "cube"} size={22} />
          </span>
          <input
            className="settings-name"
            aria-label="Scene name"
            placeholder="Scene name"
            value={name}
            onChange={(e) => setName(e.target.value)}
            onBlur={() => {
              if (skipNameBlur.current) skipNameBlur.current = false;
              else void saveName();
            }}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                e.currentTarget.blur();
              } else if (e.key === "Escape") {
                setName(saved.current.name);
                skipNameBlur.current = true;
                e.currentTarget.blur();
              }
            }}
          />
        </div>

        <section className="settings-section" aria-labelledby="settings-context">
          <h3 className="settings-section-title" id="settings-context">
            Context for AI
          </h3>
          <textarea
            className="settings-card settings-context"
            aria-labelledby="settings-context"
            rows={6}
            placeholder="What is this scene for? Give the AI context — tone, sources to prefer, conventions, etc."
            value={description}
            onChange={(e) => setDescription(e.target.value)}
            onBlur={() => void saveDescription(description)}
          />
        </section>

        {toggles.map((t, i) => (
          <section key={t.section} className="settings-section" aria-labelledby={`settings-toggle-${i}`}>
            <h3 className="settings-section-title">{t.section}</h3>
            <div className="settings-card settings-toggle-row">
              <span className="settings-toggle-text">
                <span className="settings-toggle-title" id={`settings-toggle-${i}`}>
                  {t.title}
                </span>
                <span className="settings-toggle-hint" id={`settings-toggle-hint-${i}`}>
                  {t.hint}
                </span>
              </span>
              <Switch
                checked={t.value}
                label={t.title}
                describedBy={`settings-toggle-hint-${i}`}
                onChange={(next) => {
                  t.set(next);
                  void save(t.change(next));
                }}
              />
            </div>
          </section>
        ))}

        {(onOpenMembers || onOpenUsage) && (
          <section className="settings-section">
            <h3 className="settings-section-title">Workspace</h3>
            <div className="settings-card settings-links">
              {onOpenMembers && (
                <button type="button" className="settings-link-row" onClick={onOpenMembers}>
                  <span>Members</span>
                  <span aria-hidden="true">›</span>
                </button>
              )}
              {onOpenMembers && onOpenUsage && <hr className="settings-separator" />}
              {onOpenUsage && (
                <button type="button" className="settings-link-row" onClick={onOpenUsage}>
                  <span>Usage</span>
                  <span aria-hidden="true">›</span>
                </button>
              )}
            </div>
          </section>
        )}
      </div>
    </Sheet>
  );
}
