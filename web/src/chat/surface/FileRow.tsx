import { memo, useMemo, useState } from "react";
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
export const FILES_PER_OPENING = 200;

const File = memo(FileView);

// The addresses of the run that are drawn at all: a part whose address is
// not a web address shows nothing, so it is neither drawn nor counted.
function drawnAddresses(urls: readonly unknown[]): string[] {
  const addresses: string[] = [];
  for (const url of urls) {
    const address = webAddress(url);
    if (address !== null) addresses.push(address);
  }
  return addresses;
}

// The files of one run of file parts, in one wrapping row.
export function FileRow({ urls }: { urls: readonly unknown[] }) {
  const [limit, setLimit] = useState(FOLDED_FILES);
  // Read once per run, not at every press on "more".
  const addresses = useMemo(() => drawnAddresses(urls), [urls]);
  if (addresses.length === 0) return null;
  const shown = addresses.length > limit ? addresses.slice(0, limit) : addresses;
  const rest = addresses.length - shown.length;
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
