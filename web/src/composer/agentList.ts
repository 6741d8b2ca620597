// The scene's agents as the service lists them, and the choice rules of the
// composer's picker.

export interface Agent {
  id: string;
  agent_id?: string;
  display_name: string;
  icon?: string | null;
  color?: string | null;
  cost_tier?: string | null;
}

export interface RecommendedSlot {
  agent: Agent;
  label?: string;
  description?: string;
}

export interface AgentList {
  agents: Agent[];
  recommended: RecommendedSlot[];
  // The agents no recommended slot names, in the service's order.
  others: Agent[];
  defaultAgentId?: string;
}

export const EMPTY_AGENT_LIST: AgentList = { agents: [], recommended: [], others: [] };

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

export function readAgentList(answer: unknown): AgentList {
  const raw = (answer && typeof answer === "object" ? answer : {}) as Record<string, unknown>;
  const agents = (Array.isArray(raw.agents) ? raw.agents : []).filter(
    (a): a is Agent => !!a && typeof a === "object" && typeof (a as Agent).id === "string",
  );
  const recommended: RecommendedSlot[] = [];
  for (const slot of Array.isArray(raw.recommended) ? raw.recommended : []) {
    if (!slot || typeof slot !== "object") continue;
    const wanted = text((slot as Record<string, unknown>).agent_id);
    const agent = agents.find((a) => (a.agent_id ?? a.id) === wanted);
    if (!agent) continue;
    recommended.push({ agent, label: text((slot as Record<string, unknown>).label), description: text((slot as Record<string, unknown>).description) });
  }
  const named = new Set(recommended.map((slot) => slot.agent));
  const list: AgentList = { agents, recommended, others: agents.filter((a) => !named.has(a)) };
  const defaultAgentId = text(raw.defaultAgentId);
  if (defaultAgentId !== undefined) list.defaultAgentId = defaultAgentId;
  return list;
}

// The agent chosen when a list arrives: the scene's default, else the user's
// last pick, else the first agent; an empty list changes nothing.
export function chooseAgent(list: AgentList, storedId: string, currentId: string): string {
  const listed = (id: string | undefined) => id !== undefined && id !== "" && list.agents.some((a) => a.id === id);
  if (listed(list.defaultAgentId)) return list.defaultAgentId!;
  if (listed(storedId)) return storedId;
  return list.agents[0]?.id ?? currentId;
}
