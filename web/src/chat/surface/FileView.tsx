import { fileKind, fileName, webAddress } from "./fileKind";

function DocumentIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinejoin="round" aria-hidden="true">
      <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
      <path d="M14 3v5h5M9 13h6M9 17h4" strokeLinecap="round" />
    </svg>
  );
}

// A picture's place is kept before it has loaded, so only those near the
// view load, and one that arrives does not move everything after it.
const THUMB_PX = 180;

// One attached file, shown as what it is: a picture, a player or a link.
export function FileView({ url }: { url: unknown }) {
  const address = webAddress(url);
  if (address === null) return null;
  const kind = fileKind(address);
  const name = fileName(address);
  if (kind === "image") {
    return (
      <a className="quenro-chat-file quenro-chat-file-image" href={address} target="_blank" rel="noreferrer noopener">
        <img src={address} alt={name} loading="lazy" decoding="async" width={THUMB_PX} height={THUMB_PX} />
      </a>
    );
  }
  if (kind === "video") {
    return (
      <video
        className="quenro-chat-file quenro-chat-file-video"
        src={`${address}#t=0.5`}
        poster={`/v/frame?url=${encodeURIComponent(address)}&t=0.5`}
        controls
        preload="metadata"
        playsInline
        muted
        aria-label={name}
      />
    );
  }
  if (kind === "audio") return <audio className="quenro-chat-file quenro-chat-file-audio" src={address} controls preload="metadata" aria-label={name} />;
  return (
    <a className="quenro-chat-file quenro-chat-file-doc" href={address} target="_blank" rel="noreferrer noopener" title={name}>
      <DocumentIcon />
      <span className="quenro-chat-file-name">{name}</span>
    </a>
  );
}
