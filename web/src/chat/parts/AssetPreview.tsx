import { useId, useState, type ReactNode } from "react";
import type { ToolCall } from "../types";
import { CopyButton } from "./CopyButton";
import { jsonText } from "./jsonText";
import type { Preview } from "./preview";
import { ToolDetail } from "./ToolDetail";

export type PreviewSource = "tool_result" | "input";
export type AssetRenderer = (preview: Preview, call: ToolCall, source: PreviewSource) => ReactNode;

// The call a selection entry stands for when it has none of its own.
export function callForPreview(preview: Preview): ToolCall {
  const ref = preview.assetRef;
  const input: Record<string, unknown> = { assetRef: ref };
  if (preview.view !== undefined) input.view = preview.view;
  const call: ToolCall = {
    id: ref.id ?? `asset-input-${ref.externalId ?? ref.type}:${ref.name}`,
    name: "asset_selection",
    title: ref.name,
    input,
    status: "completed",
    output: { metadata: { preview } },
    preview: preview as unknown as Record<string, unknown>,
    effect: "read",
  };
  if (ref.icon !== undefined) call.icon = ref.icon;
  return call;
}

function callJson(call: ToolCall): string {
  const reduced: Record<string, unknown> = { id: call.id, name: call.name, title: call.title, status: call.status, input: call.input ?? {} };
  for (const key of ["output", "error", "preview"] as const) if (call[key] !== undefined) reduced[key] = call[key];
  return jsonText(reduced);
}

interface Props {
  preview: Preview;
  call?: ToolCall;
  render: AssetRenderer;
  nested?: boolean;
  source?: PreviewSource;
  json?: string;
  dataLabel?: string;
}

export function AssetPreview({ preview, call, render, nested = false, source = "tool_result", json, dataLabel = "Tool call data" }: Props) {
  const [tab, setTab] = useState<"asset" | "data">("asset");
  const id = useId();
  const shownCall = call ?? callForPreview(preview);
  const text = json ?? callJson(shownCall);
  const tabs = [
    ["asset", "Asset"],
    ["data", "Data"],
  ] as const;
  return (
    <div className={`quenro-chat-preview${nested ? " quenro-chat-preview-nested" : ""}`}>
      <div className="quenro-chat-preview-tabs" role="tablist" aria-label={source === "input" ? "Selected asset view" : "Tool result view"}>
        {tabs.map(([key, label]) => (
          <button
            key={key}
            type="button"
            role="tab"
            id={`${id}-${key}`}
            aria-selected={tab === key}
            aria-controls={`${id}-panel`}
            className="quenro-chat-preview-tab"
            onClick={() => setTab(key)}
          >
            {label}
          </button>
        ))}
      </div>
      <div role="tabpanel" id={`${id}-panel`} aria-labelledby={`${id}-${tab}`}>
        {tab === "asset" ? (
          render(preview, shownCall, source)
        ) : (
          <div className="quenro-chat-preview-data">
            <div className="quenro-chat-preview-data-head">
              <span>{dataLabel}</span>
              <CopyButton text={text} />
            </div>
            {call ? <ToolDetail call={call} /> : <pre className="quenro-chat-detail-pre">{text}</pre>}
          </div>
        )}
      </div>
    </div>
  );
}
