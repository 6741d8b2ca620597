import "./chatParts.css";
import { memo } from "react";
import ReactMarkdown, { defaultUrlTransform, type Components } from "react-markdown";
import remarkBreaks from "remark-breaks";
import remarkGfm from "remark-gfm";

interface MdNode {
  type: string;
  value?: string;
  children?: MdNode[];
}

// HTML written in a reply is shown as the text it is, never as markup.
function htmlAsText() {
  const visit = (node: MdNode) => {
    if (node.type === "html") node.type = "text";
    node.children?.forEach(visit);
  };
  return (tree: MdNode) => visit(tree);
}

// Addresses with a scheme other than http, https, irc, ircs, mailto or xmpp
// are dropped; addresses without a scheme stay.
function safeUrl(url: string): string | undefined {
  const safe = defaultUrlTransform(url);
  return safe === "" && url !== "" ? undefined : safe;
}

const COMPONENTS: Components = {
  h1: ({ node: _n, ...props }) => <h3 className="quenro-chat-md-h3" {...props} />,
  h2: ({ node: _n, ...props }) => <h4 className="quenro-chat-md-h4" {...props} />,
  h3: ({ node: _n, ...props }) => <h5 className="quenro-chat-md-h5" {...props} />,
  h4: ({ node: _n, ...props }) => <h5 className="quenro-chat-md-h5" {...props} />,
  h5: ({ node: _n, ...props }) => <h5 className="quenro-chat-md-h5" {...props} />,
  h6: ({ node: _n, ...props }) => <h5 className="quenro-chat-md-h5" {...props} />,
  p: ({ node: _n, ...props }) => <p className="quenro-chat-md-p" {...props} />,
  ul: ({ node: _n, ...props }) => <ul className="quenro-chat-md-ul" {...props} />,
  ol: ({ node: _n, ...props }) => <ol className="quenro-chat-md-ol" {...props} />,
  blockquote: ({ node: _n, ...props }) => <blockquote className="quenro-chat-md-quote" {...props} />,
  hr: () => <hr className="quenro-chat-md-hr" />,
  pre: ({ node: _n, ...props }) => <pre className="quenro-chat-md-pre" {...props} />,
  a: ({ node: _n, ...props }) => <a {...props} target="_blank" rel="noreferrer noopener" />,
  img: ({ src, alt }) => (
    <img className="quenro-chat-md-img" src={typeof src === "string" ? src : undefined} alt={alt ?? ""} loading="lazy" />
  ),
  table: ({ node: _n, ...props }) => (
    <div className="quenro-chat-md-table-wrap">
      <table className="quenro-chat-md-table" {...props} />
    </div>
  ),
};

const REMARK = [remarkGfm, remarkBreaks, htmlAsText];

// Memoised: while a reply streams only its last text block changes, so the
// blocks before it are not parsed again.
export const ChatMarkdown = memo(function ChatMarkdown({ text }: { text: string }) {
  return (
    <div className="quenro-chat-md">
      <ReactMarkdown remarkPlugins={REMARK} components={COMPONENTS} urlTransform={safeUrl}>
        {text}
      </ReactMarkdown>
    </div>
  );
});
