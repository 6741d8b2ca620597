import { useCallback, useEffect, useState } from "react";

// The world, the scene and the open sheets live in the page address, so a
// reload, back and forward all restore them.

export const URL_CHANGE_EVENT = "quenro:urlchange";

export interface PathSlugs {
  worldSlug: string | null;
  sceneSlug: string | null;
}

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

export function readPathSlugs(): PathSlugs {
  const segments = window.location.pathname.split("/").filter((s) => s !== "").map(decodeSegment);
  return { worldSlug: segments[0] ?? null, sceneSlug: segments[1] ?? null };
}

export function slugPath(worldSlug?: string | null, sceneSlug?: string | null): string {
  return "/" + [worldSlug, sceneSlug].filter((s): s is string => !!s).map(encodeURIComponent).join("/");
}

function commit(url: URL, replace: boolean): void {
  const target = url.pathname + url.search + url.hash;
  if (replace) window.history.replaceState(window.history.state, "", target);
  else window.history.pushState(null, "", target);
  window.dispatchEvent(new Event(URL_CHANGE_EVENT));
}

function applyParam(url: URL, key: string, value: string | null | undefined): void {
  if (value === null || value === undefined || value === "") url.searchParams.delete(key);
  else url.searchParams.set(key, value);
}

export function navigateTo(
  worldSlug: string | null | undefined,
  sceneSlug: string | null | undefined,
  options: { replace?: boolean } = {},
): void {
  const url = new URL(window.location.href);
  url.pathname = slugPath(worldSlug, sceneSlug);
  commit(url, options.replace ?? false);
}

export function navigateWithParams(args: {
  worldSlug?: string | null;
  sceneSlug?: string | null;
  setParams?: Record<string, string | null | undefined>;
  replace?: boolean;
}): void {
  const url = new URL(window.location.href);
  url.pathname = slugPath(args.worldSlug, args.sceneSlug);
  for (const [key, value] of Object.entries(args.setParams ?? {})) applyParam(url, key, value);
  commit(url, args.replace ?? false);
}

export function readQueryParam(key: string): string | null {
  return new URLSearchParams(window.location.search).get(key);
}

export function setQueryParam(key: string, value: string | null | undefined): void {
  setQueryParams({ [key]: value });
}

// One history entry for the whole change, so Back undoes it in one step.
export function setQueryParams(params: Record<string, string | null | undefined>): void {
  const url = new URL(window.location.href);
  for (const [key, value] of Object.entries(params)) applyParam(url, key, value);
  commit(url, false);
}

// Readers follow both the app's own changes and the browser's back and forward.
function useAddressListener(update: () => void, deps: unknown[]): void {
  useEffect(() => {
    window.addEventListener("popstate", update);
    window.addEventListener(URL_CHANGE_EVENT, update);
    update();
    return () => {
      window.removeEventListener("popstate", update);
      window.removeEventListener(URL_CHANGE_EVENT, update);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}

export function usePathSlugs(): PathSlugs {
  const [slugs, setSlugs] = useState(readPathSlugs);
  useAddressListener(() => {
    const next = readPathSlugs();
    setSlugs((old) => (old.worldSlug === next.worldSlug && old.sceneSlug === next.sceneSlug ? old : next));
  }, []);
  return slugs;
}

export function useQueryParam(key: string): [string | null, (value: string | null | undefined) => void] {
  const [value, setValue] = useState(() => readQueryParam(key));
  useAddressListener(() => setValue(readQueryParam(key)), [key]);
  const set = useCallback((next: string | null | undefined) => setQueryParam(key, next), [key]);
  return [value, set];
}
