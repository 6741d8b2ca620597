import type { Agent } from "./agent.ts";
import { settle, stream } from "./settle.ts";

// One question of each kind: single choice, multiple choice, and free text.
export const QUESTIONS = [
  {
    header: "Audience",
    question: "Who is the report for?",
    options: [
      { label: "Leadership", description: "One page, headline numbers" },
      { label: "Marketing", description: "Channel by channel" },
    ],
  },
  { header: "Sections", question: "Which sections should it have?", multiSelect: true, options: ["Funnel", "Retention", "Revenue"] },
  { header: "Deadline", question: "When do you need it?" },
];

// Asks the user before it starts and repeats what it was told.
export const asksQuestions: Agent = {
  async run(ctx) {
    await stream(ctx, "A few questions before I start.");
    const { call, outcome } = await ctx.callTool({ name: "ask_user", input: { questions: QUESTIONS }, effect: "approval", title: "Questions" });
    const output = settle(ctx, call, outcome) as { answers?: Record<string, unknown> } | null;
    if (output === null) {
      await stream(ctx, "\n\nAll right, I will decide myself.");
      return;
    }
    const audience = output.answers?.[QUESTIONS[0]!.question];
    await stream(ctx, `\n\nThanks. Writing it for **${typeof audience === "string" ? audience : "everyone"}**.`);
  },
};
