import type { Agent } from "./agent.ts";
import { approval } from "./approval.ts";
import { asksQuestions } from "./asksQuestions.ts";
import { completionForms } from "./completionForms.ts";
import { dropping } from "./dropping.ts";
import { elsewhere } from "./elsewhere.ts";
import { failing } from "./failing.ts";
import { hostTools } from "./hostTools.ts";
import { longReply } from "./longReply.ts";
import { outOfCredits } from "./outOfCredits.ts";
import { previews } from "./previews.ts";
import { rebalancesBudget } from "./rebalancesBudget.ts";
import { reply } from "./reply.ts";
import { runsProgram } from "./runsProgram.ts";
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
  "runs-program": runsProgram,
  "asks-questions": asksQuestions,
  previews,
  "out-of-credits": outOfCredits,
  "completion-forms": completionForms,
  "rebalances-budget": rebalancesBudget,
};

export const DEFAULT_AGENT = "reply";
