// A text longer than this is drawn a slice at a time: a reply of megabytes
// drawn whole holds the page for minutes, and nobody reads it at once.
export const TEXT_SLICE = 20_000;

// Where the slice of `text` that begins at `from` ends: within `size`
// characters, at the last paragraph break, else line break, else blank in
// the second half of it, so that what is drawn reads as whole blocks; a
// text without any is cut at `size`, never inside a surrogate pair.
export function sliceEnd(text: string, from: number, size: number = TEXT_SLICE): number {
  const limit = from + size;
  if (limit >= text.length) return text.length;
  const half = from + Math.floor(size / 2);
  const window = text.slice(half, limit);
  for (const mark of ["\n\n", "\n", " "]) {
    const at = window.lastIndexOf(mark);
    if (at >= 0) return half + at + mark.length;
  }
  const code = text.charCodeAt(limit - 1);
  return code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit;
}

// The ends of the first `count` slices of `text` (fewer when it is shorter).
export function sliceEnds(text: string, count: number): number[] {
  const ends: number[] = [];
  for (let at = 0; at < text.length && ends.length < count; ) ends.push((at = sliceEnd(text, at)));
  return ends;
}
