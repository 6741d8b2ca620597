import { useEffect, useRef, useState } from "react";
import { fetchJobShareLink } from "../api/jobs";
import { withoutToken } from "./jobFrameUrl";
import { useInsideViewport } from "../ui/useInsideViewport";
import { usePopMenu } from "../ui/usePopMenu";

const COPIED_MS = 900;

interface JobMenuProps {
  address: string;
  jobId: string | null;
}

export function JobMenu({ address, jobId }: JobMenuProps) {
  const { open, close, host, triggerProps } = usePopMenu({ escape: true });
  const pop = useRef<HTMLDivElement>(null);
  useInsideViewport(pop, open);
  const [copy, setCopy] = useState<"idle" | "creating" | "copied">("idle");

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
        close();
      }, COPIED_MS);
    } catch {
      setCopy("idle");
      close();
    }
  };

  return (
    <div className="job-menu" ref={host}>
      <button
        type="button"
        className="icon-button job-sheet-action"
        aria-label="More"
        title="More"
        {...triggerProps}
      >
        ⋯
      </button>
      {open && (
        <div ref={pop} className="job-menu-pop menu-panel" role="menu">
          <a
            role="menuitem"
            className="job-menu-item"
            href={withoutToken(address)}
            target="_blank"
            rel="noopener noreferrer"
            onClick={close}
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
