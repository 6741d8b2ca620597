import type { Agent, AgentContext, StartedCall } from "./agent.ts";
import { stream } from "./settle.ts";

interface Planned {
  name: string;
  input: Record<string, unknown>;
  output: unknown;
  effect: string;
}

const SOURCES = ["pricing page", "signup form", "checkout"];

// What the program says it will do: read three funnel steps in a loop, then
// write the report.
function program(): unknown[] {
  return [
    { op: "core.map", id: "pages", params: { over: "funnel_steps", as: "step" }, do: [{ op: "analytics_fetch_page", params: { page: "$step" }, effect: "read" }] },
    { op: "docs_write_report", id: "summary", params: { title: "Funnel report" }, effect: "write", title: "Write report" },
  ];
}

function planned(): Planned[] {
  return [
    ...SOURCES.map((page, i) => ({ name: "analytics_fetch_page", input: { page }, output: { visitors: 4210 - i * 1600 }, effect: "read" })),
    { name: "docs_write_report", input: { title: "Funnel report" }, output: { url: "https://docs.example/funnel" }, effect: "write" },
  ];
}

async function runChild(ctx: AgentContext, parent: StartedCall, step: Planned, pauseMs: number): Promise<StartedCall> {
  const child = ctx.started(step.name, step.input, { parent_id: parent.id, effect: step.effect });
  await ctx.pause(pauseMs);
  return child;
}

// Runs a small program whose steps show live under the program's call.
// `params.failAt` (a step number from 1) makes that step fail and the program
// with it; `params.pauseMs` (60) is the time each step takes.
export const runsProgram: Agent = {
  async run(ctx) {
    const pauseMs = typeof ctx.params.pauseMs === "number" ? ctx.params.pauseMs : 60;
    const failAt = typeof ctx.params.failAt === "number" ? ctx.params.failAt : 0;
    await stream(ctx, "I will run the funnel analysis as a program.");
    const call = ctx.started("run_program", { title: "Funnel analysis", program: program() }, { effect: "program" });
    const steps = planned();
    for (let i = 0; i < steps.length; i++) {
      const child = await runChild(ctx, call, steps[i]!, pauseMs);
      if (i + 1 === failAt) {
        const error = `${steps[i]!.name}: upstream returned 503`;
        ctx.failed(child, error);
        ctx.failed(call, `step ${i + 1} failed: ${error}`);
        await stream(ctx, "\n\nThe program stopped: one of its steps failed.");
        return;
      }
      ctx.completed(child, steps[i]!.output, { duration_ms: 120 + i * 10 });
    }
    ctx.completed(call, { bindings: { pages: [1, 2, 3], summary: "Mobile visitors leave twice as often at the form" } }, { duration_ms: 900 });
    await stream(ctx, "\n\nThe report is written.");
  },
};
