// The shared-scene page lands here with the scene pane; until then the mode
// is recognised and shows an empty stage.
export function PublicScenePage({ data }: { data: unknown }) {
  return <div className="public-scene-page" data-has-scene={data ? "true" : "false"} />;
}
