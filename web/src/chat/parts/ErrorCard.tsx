import "./chatParts.css";
import type { ReactNode } from "react";
import { describeError } from "./describeError";

interface Props {
  error: string;
  // A title of the caller's, where it knows better what failed.
  title?: string;
  // What the user can do about it, under the message.
  action?: ReactNode;
}

export function ErrorCard({ error, title: given, action }: Props) {
  const described = describeError(error);
  const { message, raw, clean, tone } = described;
  const title = given ?? described.title;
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
      {action && <div className="quenro-chat-errcard-actions">{action}</div>}
    </div>
  );
}
