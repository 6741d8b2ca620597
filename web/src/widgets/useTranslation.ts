import { useSyncExternalStore } from "react";
import { subscribeTranslation, translationVersion } from "./translation";

// Re-renders the caller on every translation change; the caller then reads
// the values it needs from the translation module.
export function useTranslationVersion(): number {
  return useSyncExternalStore(subscribeTranslation, translationVersion, translationVersion);
}
