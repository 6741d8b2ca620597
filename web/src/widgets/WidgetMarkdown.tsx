import { memo, useMemo } from "react";
import { renderMarkdown } from "./markdown/render";

// The texts of native widgets (notes, documents, list bodies). The markup is
// built by our own renderer, which escapes all outside text, so it can be
// inserted as it stands.
export const WidgetMarkdown = memo(function WidgetMarkdown({ text, className }: { text: string; className?: string }) {
  const html = useMemo(() => renderMarkdown(text), [text]);
  return <div className={className ? `markdown ${className}` : "markdown"} dangerouslySetInnerHTML={{ __html: html }} />;
});
