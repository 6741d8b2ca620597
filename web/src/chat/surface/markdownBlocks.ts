const FENCE = /^ {0,3}(`{3,}|~{3,})/;

// A streaming reply's text cut at its blank lines (outside code fences), so
// that each delta parses only the block it grows.
export function markdownBlocks(text: string): string[] {
  const blocks: string[] = [];
  let current: string[] = [];
  let fence: string | null = null;
  const close = () => {
    if (current.length > 0) blocks.push(current.join("\n"));
    current = [];
  };
  for (const line of text.split("\n")) {
    const marker = FENCE.exec(line)?.[1];
    if (marker !== undefined) {
      if (fence === null) fence = marker[0]!.repeat(marker.length);
      else if (marker.startsWith(fence)) fence = null;
    }
    if (fence === null && marker === undefined && line.trim() === "") close();
    else current.push(line);
  }
  close();
  return blocks;
}
