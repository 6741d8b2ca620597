import "./uploads.css";

// Covers the whole drop host while files are dragged over it.
export function DropZone() {
  return (
    <div className="quenro-dropzone" aria-hidden="true">
      <span className="quenro-dropzone-text">Drop to add to this scene</span>
    </div>
  );
}
