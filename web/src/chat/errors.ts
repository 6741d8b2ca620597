import { readAnswerText } from "../api/readTextUpTo";

// The chat's own failures: an answer of the service that was not a success,
// and a stream that ended before its turn did.

export class HttpError extends Error {
  readonly status: number;
  readonly errorType: string | undefined;

  constructor(status: number, message: string, errorType?: string) {
    super(message);
    this.name = "HttpError";
    this.status = status;
    this.errorType = errorType;
  }
}

export class StreamClosedBeforeTerminalError extends Error {
  constructor() {
    super("Stream closed before the turn finished");
    this.name = "StreamClosedBeforeTerminalError";
  }
}

// A snapshot answered with success whose body is not a JSON object: a
// proxy's page, a service mid-restart. Worth a few more tries, not endless
// ones; after them the user may ask for another.
export class UnreadableSnapshotError extends Error {
  constructor() {
    super("The job's messages could not be loaded.");
    this.name = "UnreadableSnapshotError";
  }
}

// A snapshot answer longer than the chat reads (see snapshotAnswer). Asking
// again would answer the same, so the following of the job ends with it.
export class SnapshotTooLargeError extends Error {
  constructor() {
    super("This job is too large to load here.");
    this.name = "SnapshotTooLargeError";
  }
}

export const NO_SCENE = "ChatSurface: `scene` is required when starting a new conversation";
export const NO_RESPONSE_ID = "useQuenroChat: cannot resume — no response_id captured yet (send a message first)";
export const NO_BODY = "no response body";

export async function errorFromAnswer(response: Response): Promise<HttpError> {
  let message = `Request failed (${response.status})`;
  let errorType: string | undefined;
  try {
    // A body past the limit reads as "", which says no more than one that is not JSON.
    const error = (JSON.parse(await readAnswerText(response)) as { error?: { message?: unknown; type?: unknown } } | null)?.error;
    if (typeof error?.message === "string" && error.message !== "") message = error.message;
    if (typeof error?.type === "string") errorType = error.type;
  } catch {
    // A body that is not JSON, or that broke off, says nothing more than the status.
  }
  return new HttpError(response.status, message, errorType);
}

export function isAbort(error: unknown, signal?: AbortSignal): boolean {
  if (signal?.aborted) return true;
  return error instanceof DOMException && error.name === "AbortError";
}

export type FailureKind = "abort" | "final" | "retry";

// What a failed snapshot means for the follow loop: an abort stops it
// silently, a refusal of the service (below 500) or an answer too large to
// read ends it with the error, and
// anything else (network, a service error, a body that is not a JSON object)
// is worth another try; the loop bounds the tries of the last.
export function snapshotFailureKind(error: unknown, signal?: AbortSignal): FailureKind {
  if (isAbort(error, signal)) return "abort";
  if ((error instanceof HttpError && error.status < 500) || error instanceof SnapshotTooLargeError) return "final";
  return "retry";
}

// How a failed operation shows: its message, and the service's error type
// when the service named one.
export function failureShown(error: unknown): { error: string; errorType: string | null } {
  if (error instanceof HttpError) return { error: error.message, errorType: error.errorType ?? null };
  if (error instanceof Error) return { error: error.message, errorType: null };
  return { error: String(error), errorType: null };
}
