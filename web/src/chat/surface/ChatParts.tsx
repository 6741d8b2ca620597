import { AssetSelection } from "../parts/AssetSelection";
import { ChatMarkdown } from "../parts/ChatMarkdown";
import { isToolPart, type ChatMessage, type ChatPart, type ToolCall } from "../types";
import { childrenByParent, FOLDED_ROWS } from "./activity";
import { ActivityFold } from "./ActivityFold";
import type { RowCallbacks } from "./callbacks";
import { FileView } from "./FileView";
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

// One message's parts, in order: text, thoughts, files, selected assets
// and runs of tool calls.
export function ChatParts({ parts, role, streaming = false, ...callbacks }: Props) {
  const children = childrenByParent(parts.filter(isToolPart).map((part) => part.tool));
  let lastTool = -1;
  parts.forEach((part, i) => {
    if (isToolPart(part)) lastTool = i;
  });
  const views = [];
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i]!;
    if (part.type === "text") {
      const text = textOf(part);
      if (text === "") continue;
      if (role === "user") views.push(<p key={i} className="quenro-chat-user-text">{text}</p>);
      else if (i < lastTool) views.push(<div key={i} className="quenro-chat-text-interstitial"><ChatMarkdown text={text} /></div>);
      else views.push(<ReplyMarkdown key={i} text={text} streaming={streaming && i === parts.length - 1} />);
    } else if (part.type === "reasoning") {
      const text = textOf(part);
      if (text.trim() !== "") views.push(<ReasoningFold key={i} text={text} />);
    } else if (part.type === "file") {
      const start = i;
      const urls: unknown[] = [];
      while (i < parts.length && parts[i]!.type === "file") urls.push((parts[i++] as { url?: unknown }).url);
      i--;
      views.push(
        <div key={start} className="quenro-chat-files">
          {urls.map((url, j) => (
            <FileView key={j} url={url} />
          ))}
        </div>,
      );
    } else if (part.type === "asset_selection") {
      views.push(<AssetSelection key={i} part={part as { assets?: unknown; title?: unknown }} render={callbacks.render} />);
    } else if (isToolPart(part)) {
      const run: ToolCall[] = [];
      while (i < parts.length && isToolPart(parts[i]!)) {
        const call = (parts[i++] as { tool: ToolCall }).tool;
        if (call.parentId === undefined) run.push(call);
      }
      i--;
      if (run.length > FOLDED_ROWS) {
        const streaming = run.some((call) => call.status === "running" || call.status === "suspended");
        views.push(<ActivityFold key={`run-${run[0]!.id}`} calls={run} children={children} streaming={streaming} {...callbacks} />);
      } else if (run.length > 0) {
        views.push(<ToolRun key={`run-${run[0]!.id}`} calls={run} children={children} keyPrefix="" {...callbacks} />);
      }
    }
  }
  return <>{views}</>;
}
