import { useState } from "react";
import { AssetPreview } from "../chat/parts/AssetPreview";
import { CallGlyph } from "../chat/parts/CallGlyph";
import { previewOf } from "../chat/parts/preview";
import { ToolDetail } from "../chat/parts/ToolDetail";
import { OpLine } from "../chat/parts/ToolRow";
import { toolDisplayName } from "../chat/parts/toolNames";
import type { ToolCall } from "../chat/types";
import type { RowCallbacks } from "../chat/surface/callbacks";
import type { Step } from "./flattenProgram";
import { QuestionStepper } from "./QuestionStepper";

interface Props extends Pick<RowCallbacks, "approve" | "render"> {
  step: Step;
  calls: readonly ToolCall[];
  status: string;
  color: string | undefined;
  meta: string;
}

const MARKS = { loop: "↻", par: "∥" } as const;

// One step of a program: the call it stands for, or the step still to come.
export function StepRow({ step, calls, status, color, meta, approve, render }: Props) {
  const [open, setOpen] = useState(false);
  const first = calls[0];
  if (first?.name === "ask_user") return <QuestionStepper call={first} approve={approve} />;
  const preview = calls.length === 1 && first?.status === "completed" && render ? previewOf(first) : null;
  const hasInput = first !== undefined && typeof first.input === "object" && first.input !== null && Object.keys(first.input).length > 0;
  const openable = first !== undefined && (hasInput || first.output !== undefined || first.error !== undefined || preview !== null);
  const glyphCall: ToolCall = { id: step.key, name: step.name, input: {}, status, ...(step.icon ? { icon: step.icon } : {}) };
  const lead = (
    <>
      {step.marker && (
        <span className="quenro-chat-step-mark" aria-hidden="true">
          {MARKS[step.marker]}
        </span>
      )}
      <CallGlyph call={glyphCall} />
    </>
  );
  return (
    <div
      className={`quenro-chat-op quenro-chat-step quenro-chat-op-${status}${openable ? " quenro-chat-op-expandable" : ""}${open ? " quenro-chat-op-open" : ""}`}
      data-tool={first?.name ?? step.name}
      data-effect={step.effect ?? "unknown"}
      // A step still to come is drawn faded on purpose, as inactive.
      aria-disabled={status === "pending" ? true : undefined}
    >
      <OpLine
        lead={lead}
        name={toolDisplayName(step.name, step.title)}
        summary={step.summary}
        meta={meta}
        openable={openable}
        open={open}
        onToggle={() => setOpen(!open)}
        color={color}
      />
      {open && first && (preview && render ? <AssetPreview preview={preview} call={first} render={render} nested /> : <ToolDetail call={first} />)}
    </div>
  );
}
