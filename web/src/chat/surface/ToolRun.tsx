import { groupRepeats } from "../parts/groupRepeats";
import { isInlineShown, ShownView } from "../parts/ShownView";
import { ToolRow } from "../parts/ToolRow";
import type { ToolCall } from "../types";
import { ProgramRow } from "../../program/ProgramRow";
import { QuestionStepper } from "../../program/QuestionStepper";
import type { RowCallbacks } from "./callbacks";

const NONE: ToolCall[] = [];

interface Props extends RowCallbacks {
  calls: readonly ToolCall[];
  children: ReadonlyMap<string, ToolCall[]>;
  keyPrefix: string;
}

// A run of top-level calls, each as the view its tool has.
export function ToolRun({ calls, children, keyPrefix, approve, reject, render }: Props) {
  return (
    <>
      {groupRepeats(calls).map(({ call, count }) => {
        const key = `${keyPrefix}${call.id}`;
        if (isInlineShown(call)) return <ShownView key={key} call={call} />;
        if (call.name === "ask_user") return <QuestionStepper key={key} call={call} approve={approve} />;
        if (call.name === "run_program") {
          return <ProgramRow key={key} call={call} count={count} live={children.get(call.id) ?? NONE} approve={approve} reject={reject} render={render} />;
        }
        return <ToolRow key={key} call={call} count={count} approve={approve} reject={reject} render={render} />;
      })}
    </>
  );
}
