import { useEffect, useRef } from "react";
import { getServerUrl, getToken } from "./session";
import { isMergeable, type SyncRecord } from "./sync";
import { usePageVisible } from "./pageVisible";

// Follows a scene's change stream while the page is visible. The head and the
// callback are read when the stream opens or a message arrives, so a new head
// alone never reopens the connection.
export function useSceneLiveStream(
  sceneId: string | null | undefined,
  head: string | null | undefined,
  onRecord: (record: SyncRecord) => void,
  enabled = true,
): void {
  const visible = usePageVisible();
  const headRef = useRef(head);
  const onRecordRef = useRef(onRecord);
  headRef.current = head;
  onRecordRef.current = onRecord;

  useEffect(() => {
    if (!enabled || !sceneId || !visible) return;
    const token = getToken();
    if (!token) return;
    const query = new URLSearchParams({ token });
    if (headRef.current) query.set("since", headRef.current);
    const source = new EventSource(
      `${getServerUrl()}/api/scenes/${encodeURIComponent(sceneId)}/fetch/stream?${query}`,
    );
    source.onmessage = (event: MessageEvent<string>) => {
      const record = parseRecord(event.data);
      if (record) onRecordRef.current(record);
    };
    // Errors are left to the event source's own reconnection.
    return () => source.close();
  }, [sceneId, enabled, visible]);
}

export function parseRecord(data: string): SyncRecord | null {
  let record: unknown;
  try {
    record = JSON.parse(data);
  } catch {
    return null;
  }
  if (!record || typeof record !== "object") return null;
  const candidate = record as SyncRecord;
  if (candidate.v !== 1 || !isMergeable(candidate)) return null;
  return candidate;
}
