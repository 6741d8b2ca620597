import type { Agent, ToolCallSpec } from "./agent.ts";
import { settle, stream } from "./settle.ts";

interface PlannedCall {
  name: string;
  input: Record<string, unknown>;
}

// The five host tools once each, on a folder below the user's home.
function fiveTools(dir: string): PlannedCall[] {
  return [
    { name: "host_write_file", input: { path: `${dir}/notes.txt`, content: "written by the agent\n" } },
    { name: "host_read_file", input: { path: `${dir}/notes.txt` } },
    { name: "host_list_dir", input: { path: dir } },
    { name: "host_search_files", input: { path: dir, pattern: "*.txt" } },
    { name: "host_exec", input: { command: "echo hello from the agent" } },
  ];
}

// Calls tools on this computer, one after the other, each addressed to the
// client: `params.calls` (a list of {name, input}) or else the five host
// tools on `params.dir` ("~/quenro-agent" by default). `params.targetAssetId`
// addresses the calls to one computer, sent as it stands (whatever JSON it
// is) under `params.addressKey` ("targetAssetId" unless set);
// `params.snakeCaseAddress` names a second one under `target_asset_id`.
export const hostTools: Agent = {
  async run(ctx) {
    const planned = Array.isArray(ctx.params.calls)
      ? (ctx.params.calls as PlannedCall[])
      : fiveTools(typeof ctx.params.dir === "string" ? ctx.params.dir : "~/quenro-agent");
    await stream(ctx, "Let me look at this computer.");
    for (const { name, input } of planned) {
      const spec: ToolCallSpec = { name, input, target: "client", effect: name === "host_write_file" || name === "host_exec" ? "write" : "read" };
      if (ctx.params.targetAssetId !== undefined) spec.targetAssetId = ctx.params.targetAssetId;
      if (ctx.params.addressKey === "target_asset_id") spec.addressKey = "target_asset_id";
      if (ctx.params.snakeCaseAddress !== undefined) spec.snakeCaseAddress = ctx.params.snakeCaseAddress;
      const { call, outcome } = await ctx.callTool(spec);
      const output = settle(ctx, call, outcome);
      ctx.text(output === null ? `\n\n${name} did not work out.` : `\n\n${name} answered.`);
    }
    await stream(ctx, "\n\nAll done.");
  },
  async interject(ctx) {
    ctx.text("I am still waiting for this computer to answer the tool call.");
  },
};
