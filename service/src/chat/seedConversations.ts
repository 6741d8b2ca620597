import type { Actor, Store } from "../state/store.ts";
import type { Part } from "./transcript.ts";
import type { ChatJobs } from "./jobs.ts";
import { newId } from "./job.ts";
import { conversationOf, countMessages, follow, starterOf } from "./storeJobs.ts";

// The conversations behind the seeded jobs. The launch scene's jobs have
// whole conversations; every other job has its prompt and its latest reply.
// The budget job's last step is a live run that waits for approval.

interface SeededMessage {
  role: "user" | "assistant";
  text: string;
  files?: string[];
  // A step the agent took, shown as done.
  tool?: string;
}

const FILES = "https://files.example.com/northwind";

const CONVERSATIONS: Record<string, SeededMessage[]> = {
  job_announce: [
    { role: "user", text: "Draft the blog post announcing 2.0, using the launch brief." },
    { role: "assistant", tool: "Read Launch brief", text: "I read the launch brief. The two headline features are offline sync and shared boards. Should the post be short, or long-form?" },
    { role: "user", text: "Long-form, about 800 words. Lead with offline sync, and follow our style guide.", files: [`${FILES}/style-guide.pdf`] },
    { role: "assistant", text: "Got the style guide. Outline:\n1. Plans that keep up with you\n2. Offline sync\n3. Shared boards\n4. Pricing\n5. What's next" },
    { role: "user", text: "Looks good. Keep pricing to one paragraph, and mention the iPad fixes under What's next." },
    { role: "assistant", text: "I've drafted the intro and the offline-sync section; working on pricing next." },
  ],
  job_feedback: [
    { role: "user", text: "Summarise the last two weeks of beta feedback by theme.", files: [`${FILES}/beta-feedback-export.csv`] },
    { role: "assistant", tool: "Read beta-feedback-export.csv", text: "The export holds 214 entries from 96 testers. I'll group them by theme." },
    { role: "user", text: "Count each theme, and quote one tester per theme." },
    { role: "assistant", text: "Sync reliability: 71 entries (\"I lost a plan on the train\"). Board sharing: 48 (\"Guests can't see the board\"). iPad layout: 39 (\"Split view cuts the toolbar\")." },
    { role: "user", text: "Which one should block the launch?" },
    { role: "assistant", text: "Three themes stand out: sync reliability, board sharing and iPad layout. Sync reliability should block the release: 9 of its 71 entries lost work." },
  ],
  job_budget: [
    { role: "user", text: "Move unspent search budget to podcasts." },
    { role: "assistant", tool: "Read Channel budget", text: "Search has spent $2,100 of $9,500 this quarter; podcasts have spent $7,450 of $12,000 and convert best. How much should move?" },
  ],
};

// The budget job's reply to this turn is the step that waits for approval.
const BUDGET_TURN = "Move $4,000.";
const BUDGET_JOB = "job_budget";
const MINUTE = 60_000;

export function seedConversations(store: Store, chat: ChatJobs): void {
  for (const node of store.allNodes()) {
    for (const job of store.jobs(node.id)) {
      const messages = CONVERSATIONS[job.id];
      if (!messages) {
        countMessages(job, conversationOf(store, chat, node.id, job));
        continue;
      }
      const live = job.id === BUDGET_JOB;
      const conversation = live
        ? chat.createFor(job.id, node.id, starterOf(store, node.id, job), "rebalances-budget", { apply: () => rebalanceBudget(store) })
        : chat.createFor(job.id, node.id, starterOf(store, node.id, job));
      const last = Date.parse(job.updated_at);
      const span = messages.length + (live ? 2 : 0);
      messages.forEach((message, i) => {
        conversation.transcript.addWhole({ id: newId("msg"), role: message.role, parts: partsOf(message), createdAt: at(last, span - 1 - i) });
      });
      if (!live) {
        conversation.status = job.status === "failed" ? "failed" : "completed";
        countMessages(job, conversation);
        follow(store, conversation);
        continue;
      }
      // Once the run waits, its two new messages get their place in time and
      // the scene's job follows the conversation from then on.
      conversation.onSettled = (waiting) => {
        waiting.transcript.messages.slice(-2).forEach((message, i) => (message.createdAt = at(last, 1 - i)));
        countMessages(job, waiting);
        follow(store, waiting);
      };
      conversation.turn(BUDGET_TURN);
    }
  }
}

// What the budget job's approved step changes: $4,000 of search budget
// moves to podcasts.
function rebalanceBudget(store: Store): void {
  const budget = store.asset("scn_launch", "ast_launch_budget");
  if (!budget?.widget_data) return;
  const rows = [["Podcasts", "$16,000", "$7,450"], ["Newsletter swaps", "$4,000", "$3,900"], ["Search", "$5,500", "$2,100"]];
  const analyst: Actor = { type: "agent", name: "Analyst", id: "agt_analyst" };
  store.updateAssets("scn_launch", [{ id: budget.id, patch: { widget_data: { ...budget.widget_data, rows } } }], analyst, "Updated 2 cells in Channel budget");
}

function partsOf(message: SeededMessage): Part[] {
  const parts: Part[] = [];
  if (message.tool) parts.push({ type: "tool", tool: { id: newId("call"), name: "quenro_read_asset", status: "completed", input: {}, title: message.tool } });
  parts.push({ type: "text", text: message.text });
  for (const url of message.files ?? []) parts.push({ type: "file", url });
  return parts;
}

// Messages of a seeded job end at the job's latest change, a few minutes apart.
const at = (last: number, stepsBack: number) => new Date(last - stepsBack * 4 * MINUTE).toISOString();
