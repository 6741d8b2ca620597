import { ChatMarkdown } from "../parts/ChatMarkdown";
import { LongText } from "./LongText";
import { markdownBlocks } from "./markdownBlocks";

const markdown = (slice: string) => <ChatMarkdown text={slice} />;

// While a reply streams, its finished blocks stay as they were drawn and
// only the growing last one is parsed again; once it has ended, the whole
// text is drawn as one document, so nothing that spans blocks is lost (a
// long one a slice at a time).
export function ReplyMarkdown({ text, streaming }: { text: string; streaming: boolean }) {
  if (!streaming) return <LongText text={text} render={markdown} />;
  return (
    <div className="quenro-chat-md-blocks">
      {markdownBlocks(text).map((block, i) => (
        <ChatMarkdown key={i} text={block} />
      ))}
    </div>
  );
}
