// The chat's requests to the service: where they go and what they carry.

export interface Endpoint {
  baseUrl: string;
  authToken: string;
  localHarness?: Record<string, unknown> | null;
}

export function authHeader(endpoint: Endpoint): Record<string, string> {
  return { Authorization: `Bearer ${endpoint.authToken}` };
}

// `local_harness` goes last, and only while there is one.
export function chatBody(endpoint: Endpoint, body: Record<string, unknown>): string {
  const withHarness =
    typeof endpoint.localHarness === "object" && endpoint.localHarness !== null
      ? { ...body, local_harness: endpoint.localHarness }
      : body;
  return JSON.stringify(withHarness);
}

export function newTurnBody(input: string, jobId: string | null, scene: string | undefined, programMode: string | undefined) {
  const body: Record<string, unknown> = { stream: true, input };
  if (jobId !== null) body.job_id = jobId;
  else body.scene_id = scene;
  if (programMode !== undefined && programMode !== null) body.program_mode = programMode;
  return body;
}

export function approvalBody(callId: string) {
  return { tool_call_id: callId, stream: true };
}

export function toolOutputBody(responseId: string, callId: string, output: string) {
  return {
    previous_response_id: responseId,
    input: [{ type: "function_call_output", call_id: callId, output }],
    stream: true,
  };
}

// A result travels as text: a text as it is, anything else as its JSON.
export function outputText(result: unknown): string {
  if (typeof result === "string") return result;
  return JSON.stringify(result === undefined ? null : result);
}

export const VERBOSE = "?stream_detail=verbose";

export function responsesUrl(baseUrl: string): string {
  return `${baseUrl}/v1/responses${VERBOSE}`;
}

export function approvalUrl(baseUrl: string, responseId: string): string {
  return `${baseUrl}/v1/responses/${responseId}/approve_tool${VERBOSE}`;
}

export function snapshotUrl(baseUrl: string, jobId: string): string {
  return `${baseUrl}/v2/jobs/${jobId}`;
}

export function reattachUrl(baseUrl: string, responseId: string, afterSeq: number | null): string {
  const url = `${baseUrl}/v1/responses/${encodeURIComponent(responseId)}?stream=true&stream_detail=verbose`;
  return afterSeq === null ? url : `${url}&after_seq=${afterSeq}`;
}
