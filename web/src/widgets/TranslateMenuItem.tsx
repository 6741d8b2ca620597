import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { getServerUrl } from "../api/session";
import { Glyph } from "../ui/glyphs/glyphs";
import { useInsideViewport } from "../ui/useInsideViewport";
import { chooseForAsset, effectiveLanguage, offeredLanguages } from "./translation";
import { useTranslationVersion } from "./useTranslation";

const EDGE = 12;

// The per-widget language in a tile's menu: the current choice as trailing
// text and a flyout of "Original" and every offered language.
export function TranslateMenuItem({ assetId, onChosen }: { assetId: string; onChosen: () => void }) {
  const version = useTranslationVersion();
  const languages = useMemo(() => offeredLanguages(getServerUrl()), [version]); // eslint-disable-line react-hooks/exhaustive-deps
  const current = effectiveLanguage(assetId);
  const [open, setOpen] = useState(false);
  const item = useRef<HTMLDivElement>(null);
  const flyout = useRef<HTMLDivElement>(null);
  const [top, setTop] = useState<number | null>(null);

  useLayoutEffect(() => {
    if (!open || !item.current || !flyout.current) return;
    const itemTop = item.current.getBoundingClientRect().top;
    const height = flyout.current.getBoundingClientRect().height;
    // Kept 12 px above the window's bottom where it can be; placed relative to the item.
    setTop(Math.min(itemTop - 4, Math.max(EDGE, window.innerHeight - EDGE - height)) - itemTop);
  }, [open, languages.length]);
  useInsideViewport(flyout, open, top);

  const label = current === null ? "Original" : (languages.find((l) => l.code === current)?.name ?? current);
  const choose = (code: string | null) => {
    onChosen();
    chooseForAsset(assetId, code);
  };
  const choice = (key: string, text: string, code: string | null) => (
    <button key={key} type="button" role="menuitemradio" aria-checked={current === code} className="context-menu-item tile-menu-item" onClick={() => choose(code)}>
      <span className="tile-menu-label">{text}</span>
      {current === code && <span aria-hidden="true">✓</span>}
    </button>
  );

  return (
    <div className="translate-menu-item" ref={item} onMouseEnter={() => setOpen(true)} onMouseLeave={() => setOpen(false)}>
      <button
        type="button"
        role="menuitem"
        aria-haspopup="menu"
        aria-expanded={open}
        className="context-menu-item tile-menu-item"
        // Opens, never toggles: the pointer that clicks has already opened
        // it on entering, as has a tap's emulated mouse.
        onClick={() => setOpen(true)}
      >
        <Glyph name="globe" size={14} />
        <span className="tile-menu-label">Translate</span>
        <span className="translate-menu-current">{label}</span>
      </button>
      {open && (
        <div
          ref={flyout}
          className="tile-menu-pop translate-flyout menu-panel"
          role="menu"
          aria-label="Translate"
          style={{ top: top ?? undefined, visibility: top === null ? "hidden" : undefined }}
        >
          {choice("original", "Original", null)}
          {languages.map((l) => choice(l.code, l.name, l.code))}
        </div>
      )}
    </div>
  );
}
