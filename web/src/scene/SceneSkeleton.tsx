// What the body shows before the first record arrives.
export function SceneSkeleton() {
  return (
    <div className="scene-skeleton" aria-hidden="true">
      <section className="scene-section">
        <span className="skel scene-skeleton-line" />
        <div className="scene-skeleton-jobs">
          {[0, 1, 2].map((i) => (
            <span key={i} className="skel scene-skeleton-job" />
          ))}
        </div>
      </section>
      <section className="scene-section">
        <span className="skel scene-skeleton-line" />
        <div className="scene-skeleton-tiles">
          {[0, 1, 2, 3, 4, 5].map((i) => (
            <span key={i} className="skel scene-skeleton-tile" />
          ))}
        </div>
      </section>
    </div>
  );
}
