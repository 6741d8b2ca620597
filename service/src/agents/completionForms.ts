import type { Agent, AgentContext } from "./agent.ts";

// Text the client must never show: it rides on events that are only there to
// be ignored.
export const IGNORED_TEXT = "This belongs to an event the client ignores.";

// Streams a text as chat-completion chunks: blocks without a name whose data
// holds it in `choices[0].delta.content`.
async function streamChoices(ctx: AgentContext, text: string): Promise<void> {
  for (const piece of text.match(/\S+\s*/g) ?? []) {
    ctx.send(null, { choices: [{ index: 0, delta: { content: piece } }] });
    await ctx.pause(10);
  }
}

// Answers in the other forms a stream may take: chat-completion chunks,
// events of other names in between, and an end by "quenro.done" or, with
// `params.ending` "[DONE]", by a block without a name whose data is "[DONE]".
export const completionForms: Agent = {
  async run(ctx) {
    await streamChoices(ctx, "Counted the files in the folder: ");
    ctx.send("response.in_progress", { response: { status: "in_progress" }, delta: IGNORED_TEXT });
    ctx.send("quenro.usage", { delta: IGNORED_TEXT, tokens: 42 });
    await streamChoices(ctx, "there are seven of them.");
    if (ctx.params.ending === "[DONE]") ctx.end(null, "[DONE]");
    else ctx.end("quenro.done", { reason: "stop" });
  },
};
