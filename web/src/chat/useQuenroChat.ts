import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { ChatEngine, type ChatOptions, type ChatState } from "./chatEngine";

export interface QuenroChat extends ChatState {
  send: ChatEngine["send"];
  approve: ChatEngine["approve"];
  reject: ChatEngine["reject"];
  reload: ChatEngine["reload"];
}

// One conversation for the life of the component. Each operation reads the
// options as they are at that moment.
export function useQuenroChat(options: ChatOptions): QuenroChat {
  const latest = useRef(options);
  latest.current = options;
  const [engine] = useState(() => new ChatEngine(() => latest.current));
  useEffect(() => {
    engine.attach();
    return () => engine.dispose();
  }, [engine]);
  const { onClientTool, clientToolTargetId, clientToolNames } = options;
  useEffect(() => engine.autoRun(), [engine, onClientTool, clientToolTargetId, clientToolNames]);
  const state = useSyncExternalStore(engine.subscribe, engine.getState);
  return { ...state, send: engine.send, approve: engine.approve, reject: engine.reject, reload: engine.reload };
}
