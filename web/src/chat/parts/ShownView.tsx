import type { ToolCall } from "../types";
import { ChatMarkdown } from "./ChatMarkdown";
import { jsonText } from "./jsonText";

// What the agent chose to show inline: markdown, plain text, data or a widget.
export function ShownView({ call }: { call: ToolCall }) {
  const output = (typeof call.output === "object" && call.output !== null ? call.output : {}) as Record<string, unknown>;
  const title = typeof output.title === "string" && output.title !== "" ? output.title : undefined;
  const kind = output.kind === "text" || output.kind === "data" || output.kind === "widget" ? output.kind : "markdown";
  const content = output.content;
  const widget = (typeof output.widget === "object" && output.widget !== null ? output.widget : {}) as Record<string, unknown>;
  let body;
  if (kind === "markdown" && typeof content === "string") body = <ChatMarkdown text={content} />;
  else if (kind === "text" && typeof content === "string") body = <pre className="quenro-chat-shown-pre">{content}</pre>;
  else if (kind === "widget") {
    const type = typeof widget.type === "string" ? widget.type : "";
    const size = typeof widget.size === "string" ? widget.size : undefined;
    body = (
      <div className="quenro-chat-shown-widget" data-widget-type={type} data-widget-size={size ?? "medium"}>
        <div className="quenro-chat-shown-widget-label">{size ? `${type} · ${size}` : type}</div>
        <pre className="quenro-chat-shown-pre">{jsonText(content)}</pre>
      </div>
    );
  } else body = <pre className="quenro-chat-shown-pre">{jsonText(content)}</pre>;
  return (
    <div className="quenro-chat-shown" data-kind={kind}>
      {title && <div className="quenro-chat-shown-title">{title}</div>}
      {body}
    </div>
  );
}

export function isInlineShown(call: ToolCall): boolean {
  return (call.name === "show" || call.name === "show_asset") && (call.output as { inlineRender?: unknown } | null)?.inlineRender === true;
}
