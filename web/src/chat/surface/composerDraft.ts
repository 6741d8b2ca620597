import { STORAGE_PREFIXES } from "../../storageKeys";

// The composer's unsent text, kept per draft key. Storage that refuses
// (private windows, a full quota) only costs the draft.
export function readDraft(draftKey: string | undefined): string {
  if (!draftKey) return "";
  try {
    return localStorage.getItem(STORAGE_PREFIXES.chatComposerDraft + draftKey) ?? "";
  } catch {
    return "";
  }
}

export function storeDraft(draftKey: string | undefined, text: string): void {
  if (!draftKey) return;
  try {
    if (text === "") localStorage.removeItem(STORAGE_PREFIXES.chatComposerDraft + draftKey);
    else localStorage.setItem(STORAGE_PREFIXES.chatComposerDraft + draftKey, text);
  } catch {
    // See above.
  }
}

// What stays in the box once a turn was sent: what the user typed after
// pressing Send, never the sent text itself.
export function textAfterSend(sent: string, now: string): string {
  if (now === sent) return "";
  return now.startsWith(sent) ? now.slice(sent.length).replace(/^\s+/, "") : now;
}
