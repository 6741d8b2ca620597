// The chat panel lands here with its own issue; the page already owns the
// full-height column it lives in.
export function V2ChatPage({ sceneId }: { sceneId: string }) {
  return <div className="v2chat-page" data-scene-id={sceneId} />;
}
