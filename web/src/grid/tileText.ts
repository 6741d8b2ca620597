// A text cut to n characters, preferably at a paragraph break late enough
// to keep most of it.
export function cutText(text: string, n: number): string {
  if (text.length <= n) return text;
  let cut = text.slice(0, n);
  const paragraph = cut.lastIndexOf("\n\n");
  if (paragraph > n * 0.6) cut = cut.slice(0, paragraph);
  return cut + "…";
}

const LEADING_NON_WORD = /^[^\p{L}\p{N}]+/u;
const JOINERS = /^[\s:|/\\>.,;!#'"`-]+/;
const squash = (s: string) => s.toLowerCase().replace(/\s+/g, " ");

// A subtitle that does not repeat the name: "Inbox" and "Inbox: 12 unread"
// give "12 unread".
export function tileSubtitle(text: string | null | undefined, name: string | null | undefined): string | null {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return null;
  const t = trimmed.replace(LEADING_NON_WORD, "");
  const n = (name ?? "").replace(LEADING_NON_WORD, "");
  if (n === "") return t;
  if (squash(t) === squash(n)) return null;
  if (t.toLowerCase().startsWith(n.toLowerCase())) {
    const rest = t.slice(n.length).replace(JOINERS, "").trim();
    return rest === "" ? null : rest;
  }
  return t;
}
