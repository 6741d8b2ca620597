import { useCallback, useEffect, useRef, useState } from "react";
import { fetchShareLink } from "../api/resources";

export const LINK_COPIED_MS = 1200;

// Copies the scene's share address; a failure anywhere stays silent.
export function useShareLink(sceneId: string): { copied: boolean; copy: () => void } {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = useCallback(() => {
    fetchShareLink(sceneId)
      .then(({ url }) => navigator.clipboard.writeText(url))
      .then(() => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), LINK_COPIED_MS);
      })
      .catch(() => {});
  }, [sceneId]);
  return { copied, copy };
}
