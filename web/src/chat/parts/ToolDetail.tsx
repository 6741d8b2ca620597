import type { ToolCall } from "../types";
import { ErrorCard } from "./ErrorCard";
import { jsonText } from "./jsonText";

function Block({ label, text }: { label: string; text: string }) {
  return (
    <div className="quenro-chat-detail-block">
      <div className="quenro-chat-detail-label">{label}</div>
      <pre className="quenro-chat-detail-pre">{text}</pre>
    </div>
  );
}

export function errorTextOf(error: unknown): string {
  return typeof error === "string" ? error : (JSON.stringify(error) ?? String(error));
}

export function ToolDetail({ call }: { call: ToolCall }) {
  const hasInput = typeof call.input === "object" && call.input !== null && Object.keys(call.input).length > 0;
  const failed = call.status === "failed" && call.error !== undefined && call.error !== null;
  return (
    <div className="quenro-chat-detail">
      {hasInput && <Block label="Call" text={jsonText(call.input)} />}
      {failed ? <ErrorCard error={errorTextOf(call.error)} /> : call.output !== undefined && <Block label="Response" text={jsonText(call.output)} />}
    </div>
  );
}
