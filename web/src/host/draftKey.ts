import { getServerUrl, getToken } from "../api/session";

// 32-bit FNV-1a over the text's UTF-16 code units, in base 36.
export function fnv1aBase36(text: string): string {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619);
  }
  return (hash >>> 0).toString(36);
}

// Drafts belong to one service address and one account, so signing in
// elsewhere never shows someone else's unsent text.
export function draftKeyFor(scope: string | null | undefined): string | undefined {
  if (!scope) return undefined;
  return `desktop:${fnv1aBase36(`${getServerUrl()}|${getToken() ?? ""}`)}:${scope}`;
}
