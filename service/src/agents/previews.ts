import type { Agent } from "./agent.ts";
import { stream } from "./settle.ts";

// Finds a document and offers it as an asset to pin to the scene, beside
// one that cannot be pinned.
export const previews: Agent = {
  async run(ctx) {
    await stream(ctx, "Here is the report I found.");
    const found = ctx.started("docs_find", { query: "funnel report" }, { effect: "read", icon: "doc.text" });
    ctx.completed(
      found,
      { title: "Funnel report" },
      {
        duration_ms: 180,
        preview: {
          type: "document",
          assetRef: { type: "document", name: "Funnel report", externalId: "doc-funnel-q3", icon: "doc.text" },
          data: {
            type: "document",
            title: "Funnel report",
            subtitle: "Q3 signup funnel",
            content: "## Findings\n\nMobile visitors left **twice** as often as desktop ones; the form asked for a company name before an e-mail address.",
            word_count: 21,
          },
          viewConfig: { widget_size: 4, widget_rows: 2 },
        },
      },
    );
    const chart = ctx.started("analytics_chart", { metric: "visitors" }, { effect: "read" });
    ctx.completed(
      chart,
      { title: "Visitors" },
      { duration_ms: 90, preview: { type: "stat", assetRef: { type: "stat", name: "Visitors this week" }, data: { type: "metric", value: 4210, label: "Visitors", subtitle: "4,210 visitors" }, pinnable: false } },
    );
    await stream(ctx, "\n\nPin the report if you want it in the scene.");
  },
};
