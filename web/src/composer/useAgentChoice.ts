import { useCallback, useEffect, useRef, useState } from "react";
import { EMPTY_AGENT_LIST, chooseAgent, readAgentList, type AgentList } from "./agentList";
import { readStoredAgentId, storeAgentId } from "./drafts";

export interface AgentChoice {
  list: AgentList;
  chosenId: string;
  answered: boolean;
  // The id a message carries, or undefined so the service's default applies.
  sendableId: string | undefined;
  pick: (id: string) => void;
}

export function useAgentChoice(sceneId: string | null | undefined, fetchAgents: ((sceneId: string) => Promise<unknown>) | undefined): AgentChoice {
  const [list, setList] = useState<AgentList>(EMPTY_AGENT_LIST);
  const [chosenId, setChosenId] = useState(readStoredAgentId);
  const [answered, setAnswered] = useState(false);
  const picked = useRef(false);

  useEffect(() => {
    if (!sceneId || !fetchAgents) {
      setList(EMPTY_AGENT_LIST);
      setAnswered(true);
      return;
    }
    let current = true;
    setAnswered(false);
    fetchAgents(sceneId).then(
      (answer) => {
        if (!current) return;
        const next = readAgentList(answer);
        setList(next);
        setChosenId((id) => chooseAgent(next, readStoredAgentId(), id));
        setAnswered(true);
      },
      () => {
        if (!current) return;
        setList(EMPTY_AGENT_LIST);
        setAnswered(true);
      },
    );
    return () => {
      current = false;
    };
  }, [sceneId, fetchAgents]);

  const pick = useCallback((id: string) => {
    picked.current = true;
    setChosenId(id);
    storeAgentId(id);
  }, []);

  const sendableId = chosenId !== "" && (answered || picked.current) ? chosenId : undefined;
  return { list, chosenId, answered, sendableId, pick };
}
