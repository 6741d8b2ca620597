import { useCallback, useEffect, useRef, useState } from "react";
import { fetchJobShareLink } from "../api/jobs";
import { withoutToken } from "./jobFrameUrl";
import { useOutsidePress } from "./useOutsidePress";

const COPIED_MS = 900;

interface JobMenuProps {
  address: string;
  jobId: string | null;
}

export function JobMenu({ address, jobId }: JobMenuProps) {
  const [open, setOpen] = useState(false);
  const [copy, setCopy] = useState<"idle" | "creating" | "copied">("idle");
  const host = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress(host, open, close, { escape: true });

  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);

  const copyShareLink = async () => {
    if (copy !== "idle" || !jobId) return;
    setCopy("creating");
    try {
      const { url } = await fetchJobShareLink(jobId);
      await navigator.clipboard.writeText(withoutToken(url));
      setCopy("copied");
      timer.current = setTimeout(() => {
        timer.current = null;
        setCopy("idle");
        setOpen(false);
      }, COPIED_MS);
    } catch {
      setCopy("idle");
      setOpen(false);
    }
  };

  return (
    <div className="job-menu" ref={host}>
      <button
        type="button"
        className="icon-button job-sheet-action"
        aria-label="More"
        title="More"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        ⋯
      </button>
      {open && (
        <div className="job-menu-pop" role="menu">
          <a
            role="menuitem"
            className="job-menu-item"
            href={withoutToken(address)}
            target="_blank"
            rel="noopener noreferrer"
            onClick={() => setOpen(false)}
          >
            Open in new window
          </a>
          {jobId && (
            <button type="button" role="menuitem" className="job-menu-item" disabled={copy === "creating"} onClick={() => void copyShareLink()}>
              {copy === "creating" ? "Creating…" : copy === "copied" ? "Copied!" : "Copy share link"}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
