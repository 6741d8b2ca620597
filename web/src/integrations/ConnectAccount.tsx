import { useEffect, useRef, useState } from "react";
import { signInAddress, type Integration } from "../api/integrations";
import type { CreateDef } from "../api/integrationTypes";
import { signInProvider } from "./createFlow";
import { ProviderGlyph } from "./ProviderGlyph";

export const POLL_EVERY_MS = 2_000;
export const WAIT_AT_MOST_MS = 300_000;

interface ConnectAccountProps {
  entry: Integration;
  create: CreateDef;
  worldId: string;
  // Reloads the integration list and the catalogue and answers the
  // integration list (null when it failed; the grid shows why).
  onReload: () => Promise<Integration[] | null>;
  onConnected: (entry: Integration) => void;
  onCancel: () => void;
}

type Wait = "idle" | "waiting" | "ended";

// Sends the user to the provider's sign-in in the browser and follows the
// outcome by reloading the lists until the provider shows as connected or
// time is up.
export function ConnectAccount({ entry, create, worldId, onReload, onConnected, onCancel }: ConnectAccountProps) {
  const [wait, setWait] = useState<Wait>("idle");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const live = useRef({ onReload, onConnected });
  live.current = { onReload, onConnected };

  const stop = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => stop, []);

  const connect = () => {
    stop();
    window.open(signInAddress(signInProvider(create, entry), worldId, create.service), "_blank", "noopener,noreferrer");
    const started = Date.now();
    setWait("waiting");
    const tick = () => {
      timer.current = setTimeout(async () => {
        const list = await live.current.onReload().catch(() => null);
        if (timer.current === null) return;
        // An entry connected already (another account being added) says
        // nothing about this sign-in, so only a change to connected counts.
        const connected = entry.connected ? undefined : list?.find((candidate) => candidate.id === entry.id && candidate.connected === true);
        if (connected) {
          timer.current = null;
          live.current.onConnected(connected);
        } else if (Date.now() - started > WAIT_AT_MOST_MS) {
          timer.current = null;
          setWait("ended");
        } else {
          tick();
        }
      }, POLL_EVERY_MS);
    };
    tick();
  };

  const name = entry.name;
  return (
    <div className="ab-flow">
      <ProviderGlyph integration={entry} size={72} />
      <h3 className="ab-flow-title">{create.buttonLabel || `Connect ${name}`}</h3>
      <p className="ab-flow-text">{create.buttonSubtitle || entry.instructionText || `Sign in with your ${name} account to access your data.`}</p>
      <button type="button" className="ab-main-button" disabled={wait === "waiting"} onClick={connect}>
        {wait === "waiting" ? "Waiting for browser…" : wait === "ended" ? "Reopen browser" : `Connect ${name}`}
      </button>
      {wait === "waiting" && (
        <p className="ab-flow-text muted" role="status">
          Complete the sign-in in your browser. We'll detect it automatically.
        </p>
      )}
      <button type="button" className="link-button ab-cancel" onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}
