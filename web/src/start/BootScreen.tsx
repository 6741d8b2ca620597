export function BootScreen() {
  return (
    <div className="boot-screen" role="status" aria-label="Loading">
      <div className="boot-dot" />
    </div>
  );
}
