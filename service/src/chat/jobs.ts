import { AGENTS, DEFAULT_AGENT } from "../agents/index.ts";
import { ChatJob, newId, type ChatResponse } from "./job.ts";

// Every chat job of the running service, and the agent the next new job gets
// (tests choose it; local runs get the default).
export class ChatJobs {
  private readonly jobs = new Map<string, ChatJob>();
  nextAgent = DEFAULT_AGENT;
  nextParams: Record<string, unknown> = {};

  create(sceneId: string, userId: string): ChatJob {
    return this.add(new ChatJob(newId("job"), sceneId, userId, this.nextAgent, AGENTS[this.nextAgent]!, this.nextParams));
  }

  // The conversation of a job the scene already lists, under the job's own id.
  createFor(jobId: string, sceneId: string, userId: string, agentName = DEFAULT_AGENT, params: Record<string, unknown> = {}): ChatJob {
    return this.add(new ChatJob(jobId, sceneId, userId, agentName, AGENTS[agentName]!, params));
  }

  private add(job: ChatJob): ChatJob {
    this.jobs.set(job.id, job);
    return job;
  }

  get(id: string): ChatJob | undefined {
    return this.jobs.get(id);
  }

  all(): ChatJob[] {
    return [...this.jobs.values()];
  }

  byResponse(responseId: string): { job: ChatJob; response: ChatResponse } | undefined {
    for (const job of this.jobs.values()) {
      const response = job.responses.get(responseId);
      if (response) return { job, response };
    }
    return undefined;
  }
}
