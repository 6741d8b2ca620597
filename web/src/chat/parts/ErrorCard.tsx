import "./chatParts.css";
import { describeError } from "./describeError";

export function ErrorCard({ error }: { error: string }) {
  const { title, message, raw, clean, tone } = describeError(error);
  return (
    <div className={`quenro-chat-errcard quenro-chat-errcard-${tone}`}>
      <div className="quenro-chat-errcard-head">
        <svg className="quenro-chat-errcard-icon" width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
          <circle cx="12" cy="12" r="9" />
          <path d="M12 7.5v5.5M12 16.5v.5" strokeLinecap="round" />
        </svg>
        <span className="quenro-chat-errcard-title">{title}</span>
      </div>
      {message !== "" && message !== title && <div className="quenro-chat-errcard-msg">{message}</div>}
      {!clean && (
        <details className="quenro-chat-errcard-details">
          <summary>Details</summary>
          <pre>{raw}</pre>
        </details>
      )}
    </div>
  );
}
