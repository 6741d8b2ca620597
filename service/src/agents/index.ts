import type { Agent } from "./agent.ts";
import { approval } from "./approval.ts";
import { dropping } from "./dropping.ts";
import { elsewhere } from "./elsewhere.ts";
import { failing } from "./failing.ts";
import { hostTools } from "./hostTools.ts";
import { longReply } from "./longReply.ts";
import { reply } from "./reply.ts";
import { slowToWait } from "./slowToWait.ts";

// The scripted agents a test can choose by name (POST /__test/chat/agent).
export const AGENTS: Record<string, Agent> = {
  reply,
  "long-reply": longReply,
  "host-tools": hostTools,
  approval,
  rejected: elsewhere,
  "fails-mid-stream": failing,
  "drops-stream": dropping,
  "slow-to-wait": slowToWait,
};

export const DEFAULT_AGENT = "reply";
