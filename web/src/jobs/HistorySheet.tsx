import "./jobs.css";
import { useEffect, useState } from "react";
import { fetchSceneHistory, type HistoryCommit } from "../api/history";
import { formatHistoryAge } from "./ages";
import { Sheet } from "../sheets/Sheet";

interface HistorySheetProps {
  sceneId: string;
  open: boolean;
  onClose: () => void;
}

export const HISTORY_DETENTS = { detents: [0.5, 0.8, 0.97], initial: 0.8 } as const;

type Answer = { state: "loading" } | { state: "failed"; text: string } | { state: "loaded"; commits: HistoryCommit[] };

export function HistorySheet({ sceneId, open, onClose }: HistorySheetProps) {
  return open ? <HistorySheetBody sceneId={sceneId} onClose={onClose} /> : null;
}

function HistorySheetBody({ sceneId, onClose }: Omit<HistorySheetProps, "open">) {
  const [answer, setAnswer] = useState<Answer>({ state: "loading" });

  // Asked afresh on every opening; nothing is cached.
  useEffect(() => {
    const abort = new AbortController();
    setAnswer({ state: "loading" });
    fetchSceneHistory(sceneId, abort.signal).then(
      (commits) => setAnswer({ state: "loaded", commits }),
      (error: unknown) => {
        if (!abort.signal.aborted) setAnswer({ state: "failed", text: String(error) });
      },
    );
    return () => abort.abort();
  }, [sceneId]);

  let body;
  if (answer.state === "failed") body = <p className="error history-error">Could not load history ({answer.text}).</p>;
  else if (answer.state === "loading") body = <p className="muted">Reading the log…</p>;
  else if (answer.commits.length === 0) body = <p className="muted">No changes recorded yet.</p>;
  else
    body = (
      <ol className="history-list">
        {answer.commits.map((commit, i) => (
          <CommitRow key={`${commit.hash}-${i}`} commit={commit} />
        ))}
      </ol>
    );

  const header = (
    <header className="runs-sheet-head">
      <div className="runs-sheet-titles">
        <h2 className="jobs-sheet-name">History</h2>
        <p className="muted">Every change to this scene, and the run that made it.</p>
      </div>
      <button type="button" className="button" onClick={onClose}>
        Close
      </button>
    </header>
  );
  return (
    <Sheet title="History" {...HISTORY_DETENTS} onClose={onClose} closeOnEscape={false} className="jobs-sheet history-sheet" header={header}>
      <div className="jobs-sheet-body" tabIndex={0}>{body}</div>
    </Sheet>
  );
}

function CommitRow({ commit }: { commit: HistoryCommit }) {
  const type = commit.actor?.type || "system";
  const name = commit.actor?.name || type;
  const hash = typeof commit.hash === "string" ? commit.hash : "";
  const cells = typeof commit.changedAssetCount === "number" ? commit.changedAssetCount : null;
  const preview = Array.isArray(commit.preview) ? commit.preview[0]?.name : undefined;
  return (
    <li className="history-row">
      <span className={`history-actor actor-${type}`} title={commit.actor?.id}>
        {name}
      </span>
      <span className="history-main">
        <span className="history-message">{commit.message}</span>
        <span className="history-meta">
          <code title={hash}>
            {commit.parentHash ? `${commit.parentHash.slice(0, 7)} → ${hash.slice(0, 7)}` : hash.slice(0, 7)}
          </code>
          {cells !== null && <span>{`${cells} ${cells === 1 ? "cell" : "cells"}`}</span>}
          {typeof preview === "string" && <span>{preview}</span>}
        </span>
      </span>
      <span className="history-age">{formatHistoryAge(commit.timestamp)}</span>
    </li>
  );
}
