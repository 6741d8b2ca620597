import type { ReactNode } from "react";
import { AssetSelection } from "../parts/AssetSelection";
import { ChatMarkdown } from "../parts/ChatMarkdown";
import { isToolPart, type ChatMessage, type ChatPart, type ToolCall } from "../types";
import { childrenByParent, FOLDED_ROWS } from "./activity";
import { ActivityFold } from "./ActivityFold";
import type { RowCallbacks } from "./callbacks";
import { FileRow } from "./FileRow";
import { LongText } from "./LongText";
import { PartBoundary } from "./PartBoundary";
import { ReasoningFold } from "./ReasoningFold";
import { ReplyMarkdown } from "./ReplyMarkdown";
import { ToolRun } from "./ToolRun";

interface Props extends RowCallbacks {
  parts: readonly ChatPart[];
  role: ChatMessage["role"];
  // The message is the one being streamed.
  streaming?: boolean;
}

const textOf = (part: ChatPart): string => {
  const text = (part as { text?: unknown }).text;
  return typeof text === "string" ? text : "";
};

const plainText = (text: string) => <p className="quenro-chat-user-text">{text}</p>;
const markdown = (text: string) => <ChatMarkdown text={text} />;

// One message's parts, in order: text, thoughts, files, selected assets
// and runs of tool calls.
export function ChatParts({ parts, role, streaming = false, ...callbacks }: Props) {
  const children = childrenByParent(parts.filter(isToolPart).map((part) => part.tool));
  let lastTool = -1;
  parts.forEach((part, i) => {
    if (isToolPart(part)) lastTool = i;
  });
  const views: ReactNode[] = [];
  // Each view fails alone; `of` is what a retry waits for.
  const add = (key: string | number, of: unknown, view: ReactNode) =>
    views.push(
      <PartBoundary key={key} of={of}>
        {view}
      </PartBoundary>,
    );
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i]!;
    if (part.type === "text") {
      const text = textOf(part);
      if (text === "") continue;
      if (role === "user") add(i, part, <LongText text={text} render={plainText} />);
      else if (i < lastTool) add(i, part, <div className="quenro-chat-text-interstitial"><LongText text={text} render={markdown} /></div>);
      else add(i, part, <ReplyMarkdown text={text} streaming={streaming && i === parts.length - 1} />);
    } else if (part.type === "reasoning") {
      const text = textOf(part);
      if (text.trim() !== "") add(i, part, <ReasoningFold text={text} />);
    } else if (part.type === "file") {
      const start = i;
      const urls: unknown[] = [];
      while (i < parts.length && parts[i]!.type === "file") urls.push((parts[i++] as { url?: unknown }).url);
      i--;
      add(start, parts, <FileRow urls={urls} />);
    } else if (part.type === "asset_selection") {
      add(i, part, <AssetSelection part={part as { assets?: unknown; title?: unknown }} render={callbacks.render} />);
    } else if (isToolPart(part)) {
      const run: ToolCall[] = [];
      while (i < parts.length && isToolPart(parts[i]!)) {
        const call = (parts[i++] as { tool: ToolCall }).tool;
        if (call.parentId === undefined) run.push(call);
      }
      i--;
      if (run.length > FOLDED_ROWS) {
        const streaming = run.some((call) => call.status === "running" || call.status === "suspended");
        add(`run-${run[0]!.id}`, parts, <ActivityFold calls={run} children={children} streaming={streaming} {...callbacks} />);
      } else if (run.length > 0) {
        add(`run-${run[0]!.id}`, parts, <ToolRun calls={run} children={children} keyPrefix="" {...callbacks} />);
      }
    }
  }
  return <>{views}</>;
}
