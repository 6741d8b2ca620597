// The agents every scene offers. One recommended slot names its agent by the
// second identifier, one by the first, as the service does.
export const SCENE_AGENTS = {
  agents: [
    { id: "agt_sonnet", agent_id: "claude-sonnet", display_name: "Claude Sonnet", icon: "sparkles", color: "d97757", cost_tier: "Balanced" },
    { id: "agt_writer", display_name: "Writer", icon: "doc.text", color: "#8b5cf6", cost_tier: "Economy" },
    { id: "agt_opus", agent_id: "claude-opus", display_name: "Claude Opus", icon: "brain", color: "#c2410c", cost_tier: "Premium" },
    { id: "agt_scout", display_name: "Scout", icon: "globe", color: "0ea5e9", cost_tier: "Economy" },
  ],
  recommended: [
    { agent_id: "claude-sonnet", label: "Best for most jobs", description: "Plans, writes and edits assets" },
    { agent_id: "agt_writer", label: "Writing", description: "Drafts, rewrites and summaries" },
  ],
};
