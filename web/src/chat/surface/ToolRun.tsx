import { groupRepeats } from "../parts/groupRepeats";
import { isInlineShown, ShownView } from "../parts/ShownView";
import { ToolRow } from "../parts/ToolRow";
import type { ToolCall } from "../types";
import { ProgramRow } from "../../program/ProgramRow";
import { QuestionStepper } from "../../program/QuestionStepper";
import type { RowCallbacks } from "./callbacks";
import { PartBoundary } from "./PartBoundary";

const NONE: ToolCall[] = [];

interface Props extends RowCallbacks {
  calls: readonly ToolCall[];
  children: ReadonlyMap<string, ToolCall[]>;
  keyPrefix: string;
}

// A run of top-level calls, each as the view its tool has, each failing alone.
export function ToolRun({ calls, children, keyPrefix, approve, reject, render }: Props) {
  return (
    <>
      {groupRepeats(calls).map(({ call, count }) => (
        <PartBoundary key={`${keyPrefix}${call.id}`} of={call}>
          {isInlineShown(call) ? (
            <ShownView call={call} />
          ) : call.name === "ask_user" ? (
            <QuestionStepper call={call} approve={approve} />
          ) : call.name === "run_program" ? (
            <ProgramRow call={call} count={count} live={children.get(call.id) ?? NONE} approve={approve} reject={reject} render={render} />
          ) : (
            <ToolRow call={call} count={count} approve={approve} reject={reject} render={render} />
          )}
        </PartBoundary>
      ))}
    </>
  );
}
