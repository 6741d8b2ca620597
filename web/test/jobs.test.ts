import { describe, expect, it } from "vitest";
import { toJobSummary } from "../src/api/jobs";

describe("toJobSummary", () => {
  it("fills the defaults and takes message counts that are not zero", () => {
    expect(toJobSummary({ id: 7, callCount: 0, messageCount: 3 })).toEqual({
      id: "7", title: null, status: "completed", run_status: null, origin: "human", created_at: "",
      message_count: 3, agent_name: null, agent_icon: null, agent_color: null, user_name: null,
      user_avatar_url: null, parent_job_id: null,
    });
  });

  it("maps the service's names and ignores values of the wrong type", () => {
    const job = toJobSummary({
      id: "j", title: 5, status: "running", runStatus: "busy", origin: "schedule", createdAt: "c", updatedAt: "u",
      callCount: 4, messageCount: 9, assetIds: ["a"], agentName: "Writer", parentJobId: 3,
    });
    expect(job).toMatchObject({
      title: null, status: "running", run_status: "busy", origin: "schedule", created_at: "c", updated_at: "u",
      message_count: 4, asset_ids: ["a"], agent_name: "Writer", parent_job_id: null,
    });
    expect("updated_at" in toJobSummary({ id: 1 })).toBe(false);
  });
});
