import { useEffect, useState } from "react";
import type { ToolCall } from "../chat/types";
import type { ClientToolAnswer } from "./runHostTool";
import { runHostTool } from "./runHostTool";
import { HOST_TOOL_NAMES } from "./hostTools";
import { localHarnessRecord, probeHostInfo } from "./probeHostInfo";
import { hostTargetId } from "./targetId";

export interface HostHarness {
  localHarness: Record<string, unknown> | null;
  clientToolTargetId: string | null;
  clientToolNames: readonly string[];
  onClientTool?: (call: ToolCall) => Promise<ClientToolAnswer>;
}

const ABSENT: HostHarness = { localHarness: null, clientToolTargetId: null, clientToolNames: HOST_TOOL_NAMES };

// Asks once, when the panel is shown, what this computer is; until (and
// unless) it answers, chats run without a harness.
export function useHostHarness(): HostHarness {
  const [harness, setHarness] = useState<HostHarness>(ABSENT);
  useEffect(() => {
    let shown = true;
    void probeHostInfo().then((info) => {
      if (!shown || !info) return;
      const targetId = hostTargetId();
      setHarness({
        localHarness: localHarnessRecord(info, targetId),
        clientToolTargetId: targetId,
        clientToolNames: HOST_TOOL_NAMES,
        onClientTool: runHostTool,
      });
    });
    return () => {
      shown = false;
    };
  }, []);
  return harness;
}
