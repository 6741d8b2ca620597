import { memo, useState } from "react";
import { FileView } from "./FileView";
import { FoldMore } from "./FoldMore";
import { webAddress } from "./fileKind";

// A run of more files than this shows its first ones and folds the rest:
// each file is a picture, a player or a link of its own, and a message of
// thousands of them would otherwise hold the page while they are drawn.
export const FOLDED_FILES = 6;

// Each press on "more" draws at most this many further files, so opening a
// run of thousands never holds the page for long either; once every file
// is shown the button folds the run again.
export const FILES_PER_OPENING = 400;

const File = memo(FileView);

// The first `limit` parts that can be shown, and how many parts after them
// name a file at all. Only what is drawn has its address read in full, so
// a run of thousands costs little more than the few it shows; a part with
// no text for an address shows nothing and is not counted.
function firstFiles(urls: readonly unknown[], limit: number): { shown: string[]; rest: number } {
  const shown: string[] = [];
  let at = 0;
  for (; at < urls.length && shown.length < limit; at++) {
    const address = webAddress(urls[at]);
    if (address !== null) shown.push(address);
  }
  let rest = 0;
  for (; at < urls.length; at++) if (typeof urls[at] === "string") rest++;
  return { shown, rest };
}

// The files of one run of file parts, in one wrapping row.
export function FileRow({ urls }: { urls: readonly unknown[] }) {
  const [limit, setLimit] = useState(FOLDED_FILES);
  const { shown, rest } = firstFiles(urls, limit);
  if (shown.length === 0) return null;
  const open = limit > FOLDED_FILES && rest === 0;
  return (
    <div className="quenro-chat-file-run">
      <div className="quenro-chat-files">
        {shown.map((url, i) => (
          <File key={i} url={url} />
        ))}
      </div>
      {(rest > 0 || open) && <FoldMore hidden={rest} open={open} noun="file" onToggle={() => setLimit(open ? FOLDED_FILES : limit + FILES_PER_OPENING)} />}
    </div>
  );
}
