import { STORAGE_KEYS } from "../storageKeys";

// Translation of web widgets: one page-wide language and per-widget choices,
// held in memory for the page's life and written through to storage. A
// language code is always kept as its base code ("pt-BR" is "pt").

export interface OfferedLanguage {
  code: string;
  name: string;
}

interface Settings {
  page: string | null;
  overrides: Record<string, string>;
  service: string[];
}

export function baseCode(code: string): string {
  return code.toLowerCase().split(/[-_]/)[0]!;
}

function readStored(key: string): unknown {
  try {
    const raw = localStorage.getItem(key);
    return raw === null ? undefined : key === STORAGE_KEYS.canvasLanguage ? raw : JSON.parse(raw);
  } catch {
    return undefined;
  }
}

function write(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // The value in memory stays in force.
  }
}

function loadSettings(): Settings {
  const page = readStored(STORAGE_KEYS.canvasLanguage);
  const overrides = readStored(STORAGE_KEYS.canvasOverrides);
  const service = readStored(STORAGE_KEYS.canvasLanguages);
  return {
    page: typeof page === "string" && page !== "" ? page : null,
    overrides:
      typeof overrides === "object" && overrides !== null && !Array.isArray(overrides)
        ? Object.fromEntries(Object.entries(overrides).filter(([, v]) => typeof v === "string"))
        : {},
    service: Array.isArray(service) ? service.filter((c): c is string => typeof c === "string") : [],
  };
}

let settings: Settings | null = null;
const listeners = new Set<() => void>();
let version = 0;
let languagesRequested = false;

function current(): Settings {
  settings ??= loadSettings();
  return settings;
}

function changed(): void {
  version++;
  for (const listener of [...listeners]) listener();
}

export function subscribeTranslation(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Grows with every change, so a hook can tell when to read again.
export function translationVersion(): number {
  return version;
}

export function pageLanguage(): string | null {
  return current().page;
}

export function effectiveLanguage(assetId: string): string | null {
  const { overrides, page } = current();
  if (Object.hasOwn(overrides, assetId)) return overrides[assetId] === "" ? null : overrides[assetId]!;
  return page;
}

export function chooseForAsset(assetId: string, code: string | null): void {
  const next = code ? baseCode(code) : null;
  if (next === effectiveLanguage(assetId)) return;
  const s = current();
  s.overrides = { ...s.overrides, [assetId]: next ?? "" };
  write(STORAGE_KEYS.canvasOverrides, JSON.stringify(s.overrides));
  if (next !== null) {
    s.page = next;
    write(STORAGE_KEYS.canvasLanguage, next);
  }
  changed();
}

export function choosePageWide(code: string | null): void {
  const s = current();
  s.overrides = {};
  write(STORAGE_KEYS.canvasOverrides, null);
  s.page = code ? baseCode(code) : null;
  write(STORAGE_KEYS.canvasLanguage, s.page);
  changed();
}

function displayName(code: string): string {
  try {
    const own = new Intl.DisplayNames([code], { type: "language" }).of(code);
    if (own && own !== code) return own.charAt(0).toLocaleUpperCase(code) + own.slice(1);
  } catch {
    // Not a code the locale data knows.
  }
  return code.toUpperCase();
}

// The browser's languages first, then the service's, each once.
export function offeredLanguages(server?: string): OfferedLanguage[] {
  if (server !== undefined) requestLanguages(server);
  const preferred = (navigator.languages ?? []).map(baseCode);
  const codes = [...new Set([...preferred, ...current().service])].filter((c) => c !== "");
  return codes.map((code) => ({ code, name: displayName(code) }));
}

// Once per page load, even after a failure.
export function requestLanguages(server: string): void {
  if (languagesRequested) return;
  languagesRequested = true;
  void (async () => {
    try {
      const response = await fetch(`${server}/widget/translate/languages`);
      if (!response.ok) return;
      const answer: unknown = await response.json();
      const listed = (answer as { languages?: unknown } | null)?.languages;
      if (!Array.isArray(listed)) return;
      const kept = listed.filter((c): c is string => typeof c === "string" && c.length >= 2 && c.length <= 3);
      const s = current();
      if (kept.length === 0 || kept.join(",") === s.service.join(",")) return;
      s.service = kept;
      write(STORAGE_KEYS.canvasLanguages, JSON.stringify(kept));
      changed();
    } catch {
      // The stored list stays.
    }
  })();
}
