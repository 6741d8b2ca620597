import { useState } from "react";
import { BootGate } from "./BootGate";
import { DemoShell } from "./DemoShell";
import { PublicScenePage } from "./PublicScenePage";
import { V2ChatPanel } from "../chatPanel/V2ChatPanel";

declare global {
  interface Window {
    __QUENRO_PUBLIC__?: unknown;
  }
}

type StartMode =
  | { mode: "public"; data: unknown }
  | { mode: "chat"; sceneId: string }
  | { mode: "demo" }
  | { mode: "app" };

export function decideStartMode(): StartMode {
  if (window.__QUENRO_PUBLIC__) return { mode: "public", data: window.__QUENRO_PUBLIC__ };
  const query = new URLSearchParams(window.location.search);
  const chatScene = query.get("v2chat");
  if (chatScene) return { mode: "chat", sceneId: chatScene };
  if (query.get("demo") === "1") return { mode: "demo" };
  return { mode: "app" };
}

// Decided once per mount: moving around inside the app never switches modes.
export function StartModeSwitch() {
  const [start] = useState(decideStartMode);
  switch (start.mode) {
    case "public":
      return <PublicScenePage data={start.data} />;
    case "chat":
      return <V2ChatPanel sceneId={start.sceneId} />;
    case "demo":
      return <DemoShell />;
    case "app":
      return <BootGate />;
  }
}
