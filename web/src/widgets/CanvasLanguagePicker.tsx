import { useMemo } from "react";
import { getServerUrl } from "../api/session";
import { choosePageWide, offeredLanguages, pageLanguage } from "./translation";
import { useTranslationVersion } from "./useTranslation";

// The page-wide language of every web widget in the scene.
export function CanvasLanguagePicker() {
  const version = useTranslationVersion();
  const languages = useMemo(() => offeredLanguages(getServerUrl()), [version]); // eslint-disable-line react-hooks/exhaustive-deps
  const current = pageLanguage();
  return (
    <select
      className={"canvas-language-picker" + (current ? " active" : "")}
      aria-label="Translate canvases"
      title="Translate canvases"
      value={current ?? ""}
      onChange={(e) => choosePageWide(e.target.value === "" ? null : e.target.value)}
    >
      <option value="">Original</option>
      {current && !languages.some((l) => l.code === current) && <option value={current}>{current.toUpperCase()}</option>}
      {languages.map((l) => (
        <option key={l.code} value={l.code}>
          {l.name}
        </option>
      ))}
    </select>
  );
}
