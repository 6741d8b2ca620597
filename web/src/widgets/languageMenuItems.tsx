import type { MenuItem } from "../ui/contextMenu";
import { Glyph } from "../ui/glyphs/glyphs";
import { choosePageWide, offeredLanguages, pageLanguage } from "./translation";
import { getServerUrl } from "../api/session";

const tick = (on: boolean) => (on ? <Glyph name="checkmark.circle" size={14} /> : <span className="menu-tick-space" />);

// The page-wide language as items of a menu: "Original", then each offered language.
export function languageMenuItems(): MenuItem[] {
  const current = pageLanguage();
  return [
    { label: "Original", icon: tick(current === null), onSelect: () => choosePageWide(null) },
    ...offeredLanguages(getServerUrl()).map((l) => ({ label: l.name, icon: tick(l.code === current), onSelect: () => choosePageWide(l.code) })),
  ];
}
