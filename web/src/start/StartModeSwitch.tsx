import { lazy, Suspense, useState } from "react";
import { BootGate } from "./BootGate";
import { BootScreen } from "./BootScreen";
import { DemoShell } from "./DemoShell";
import { PublicScenePage } from "./PublicScenePage";

// The chat panel and its Markdown renderer are a script of their own: the
// signed-in app, the public page and the demo never load them.
const V2ChatPanel = lazy(() => import("../chatPanel/V2ChatPanel").then((m) => ({ default: m.V2ChatPanel })));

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
      return (
        <Suspense fallback={<BootScreen />}>
          <V2ChatPanel sceneId={start.sceneId} />
        </Suspense>
      );
    case "demo":
      return <DemoShell />;
    case "app":
      return <BootGate />;
  }
}
