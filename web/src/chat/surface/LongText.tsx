import { memo, useState, type ReactNode } from "react";
import { FoldMore } from "./FoldMore";
import { sliceEnds, TEXT_SLICE } from "./textSlices";

interface Props {
  text: string;
  // How one slice of the text is drawn: as Markdown, as plain text.
  render: (slice: string) => ReactNode;
}

// Memoised on the slice's text, so a press draws only the slice it adds.
const Slice = memo(
  function Slice({ text, render }: Props) {
    return <>{render(text)}</>;
  },
  (a, b) => a.text === b.text,
);

// A text drawn a slice at a time: its first slice, and each press on
// "more" adds the next, so no press draws more than one slice.
export function LongText({ text, render }: Props) {
  const [slices, setSlices] = useState(1);
  if (text.length <= TEXT_SLICE) return <>{render(text)}</>;
  const ends = sliceEnds(text, slices);
  const drawn = ends[ends.length - 1]!;
  return (
    <>
      {ends.map((end, i) => (
        <Slice key={i} text={text.slice(i === 0 ? 0 : ends[i - 1], end)} render={render} />
      ))}
      {drawn < text.length && <FoldMore hidden={text.length - drawn} open={false} noun="character" onToggle={() => setSlices(slices + 1)} />}
    </>
  );
}
