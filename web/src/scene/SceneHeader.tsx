import type { MouseEvent } from "react";
import { useContextMenu, type MenuItem } from "../ui/contextMenu";
import { Glyph } from "../ui/glyphs/glyphs";
import { CanvasLanguagePicker } from "../widgets/CanvasLanguagePicker";
import { languageMenuItems } from "../widgets/languageMenuItems";

interface SceneHeaderProps {
  name: string | null;
  selectMode: boolean;
  linkCopied: boolean;
  onOpenSidebar?: () => void;
  onOpen: (key: "search" | "history" | "settings" | "add") => void;
  onCopyLink: () => void;
  onToggleSelect: () => void;
  // Only while a web widget is on the scene.
  showLanguages?: boolean;
}

export function SceneHeader({ name, selectMode, linkCopied, onOpenSidebar, onOpen, onCopyLink, onToggleSelect, showLanguages }: SceneHeaderProps) {
  const menu = useContextMenu();

  const openMore = (event: MouseEvent<HTMLButtonElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const items: MenuItem[] = [
      { label: "History", icon: <Glyph name="clock.arrow.circlepath" size={14} />, onSelect: () => onOpen("history") },
      { label: "Scene settings", icon: <Glyph name="gearshape" size={14} />, onSelect: () => onOpen("settings") },
      {
        label: linkCopied ? "Link copied" : "Copy share link",
        icon: <Glyph name={linkCopied ? "checkmark.circle" : "link.circle.fill"} size={14} />,
        onSelect: onCopyLink,
      },
      { type: "separator" },
      {
        label: selectMode ? "Done selecting" : "Select widgets…",
        icon: <Glyph name="square.stack.3d.up" size={14} />,
        onSelect: onToggleSelect,
      },
      ...(showLanguages ? [{ type: "separator" } as const, ...languageMenuItems()] : []),
    ];
    menu.open(
      { clientX: box.right - 240, clientY: box.bottom + 4, target: event.currentTarget, preventDefault: () => event.preventDefault(), stopPropagation: () => event.stopPropagation() },
      items,
    );
  };

  return (
    <header className="scene-nav">
      {onOpenSidebar && (
        <button type="button" className="icon-button narrow-only" title="Scenes" aria-label="Show scenes" onClick={onOpenSidebar}>
          <Glyph name="list.bullet" size={16} />
        </button>
      )}
      <h1 className="scene-pane-title">{name ?? "…"}</h1>
      <div className="scene-nav-actions">
        <button type="button" className="scene-search" title="Search (⌘K)" aria-label="Search" onClick={() => onOpen("search")}>
          <Glyph name="magnifyingglass" size={14} />
          <span className="scene-search-text">Search</span>
          <kbd className="scene-search-hint">⌘K</kbd>
        </button>
        <button type="button" className="icon-button scene-nav-wide" title="History" aria-label="History" onClick={() => onOpen("history")}>
          <Glyph name="clock.arrow.circlepath" size={16} />
        </button>
        <button type="button" className="icon-button scene-nav-wide" title="Settings" aria-label="Settings" onClick={() => onOpen("settings")}>
          <Glyph name="gearshape" size={16} />
        </button>
        <button type="button" className="icon-button" title="Add asset" aria-label="Add asset" onClick={() => onOpen("add")}>
          <Glyph name="square.stack.3d.up" size={16} />
          <span className="add-plus" aria-hidden="true">+</span>
        </button>
        <button
          type="button"
          className={"scene-share scene-nav-wide" + (linkCopied ? " copied" : "")}
          title={linkCopied ? "Link copied!" : "Copy share link"}
          aria-label="Copy share link"
          onClick={onCopyLink}
        >
          <Glyph name={linkCopied ? "checkmark.circle" : "link.circle.fill"} size={15} />
          {linkCopied && <span className="scene-share-text">Link copied!</span>}
        </button>
        {showLanguages && (
          <span className="scene-nav-wide">
            <CanvasLanguagePicker />
          </span>
        )}
        <button
          type="button"
          className={"scene-select scene-nav-wide" + (selectMode ? " active" : "")}
          title={selectMode ? "Done selecting" : "Select widgets and rows as context"}
          aria-pressed={selectMode}
          onClick={onToggleSelect}
        >
          {selectMode ? "Done" : "Select"}
        </button>
        <button type="button" className="icon-button scene-nav-narrow" title="More" aria-label="More actions" onClick={openMore}>
          <span aria-hidden="true">•••</span>
        </button>
      </div>
    </header>
  );
}
