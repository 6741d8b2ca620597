import { describe, expect, it } from "vitest";
import { ANSWER_TEXT_LIMIT } from "../src/api/readTextUpTo";
import { errorFromAnswer, failureShown, HttpError, snapshotFailureKind, StreamClosedBeforeTerminalError } from "../src/chat/errors";

const bytes = (text: string) => new TextEncoder().encode(text);
const CHUNK = 64 * 1024;

// A JSON error whose padding brings the whole body to `size` bytes.
function paddedError(message: string, size: number): string {
  const head = `{"error":{"message":"${message}","type":"too_large"},"detail":"`;
  return head + "x".repeat(size - head.length - 2) + '"}';
}

function* inChunks(text: string, size = CHUNK): Generator<Uint8Array> {
  const all = bytes(text);
  for (let at = 0; at < all.length; at += size) yield all.subarray(at, at + size);
}

function* endless(): Generator<Uint8Array> {
  for (;;) yield new Uint8Array(CHUNK).fill(0x7b);
}

// A body handed out chunk by chunk as it is read, that notes its cancel.
function streamedBody(chunks: Iterator<Uint8Array>) {
  const seen = { cancelled: false, pulls: 0 };
  const stream = new ReadableStream<Uint8Array>({
    pull(controller) {
      seen.pulls++;
      const next = chunks.next();
      if (next.done) controller.close();
      else controller.enqueue(next.value);
    },
    cancel() {
      seen.cancelled = true;
    },
  });
  return { stream, seen };
}

describe("the chat's errors", () => {
  it.each([
    ["a JSON error with message and type", 402, '{"error":{"message":"No credits","type":"billing"}}', "No credits", "billing"],
    ["an empty message keeps the status text", 500, '{"error":{"message":"","type":"api_error"}}', "Request failed (500)", "api_error"],
    ["a body that is not JSON", 502, "<html>bad gateway</html>", "Request failed (502)", undefined],
    ["an empty body", 404, "", "Request failed (404)", undefined],
    ["a type that is not a text", 400, '{"error":{"message":"Bad","type":4}}', "Bad", undefined],
  ])("from an answer: %s", async (_, status, body, message, errorType) => {
    const error = await errorFromAnswer(new Response(body, { status }));
    expect(error).toBeInstanceOf(HttpError);
    expect({ name: error.name, status: error.status, message: error.message, errorType: error.errorType }).toEqual({ name: "HttpError", status, message, errorType });
  });

  it.each([
    ["a 100 KiB JSON error keeps its message", inChunks(paddedError("Too many files", 100 * 1024)), "Too many files", "too_large", false],
    ["a JSON error of exactly the limit", inChunks(paddedError("Too many files", ANSWER_TEXT_LIMIT)), "Too many files", "too_large", false],
    ["one byte over the limit", inChunks(paddedError("Too many files", ANSWER_TEXT_LIMIT + 1)), "Request failed (413)", undefined, true],
    ["a body that never ends", endless(), "Request failed (413)", undefined, true],
    ["a character split between chunks", inChunks('{"error":{"message":"Zu groß"}}', 28), "Zu groß", undefined, false],
    ["an empty body", inChunks(""), "Request failed (413)", undefined, false],
    ["a body that is not JSON", inChunks("<html>too large</html>", 8), "Request failed (413)", undefined, false],
  ])("from a streamed answer: %s", async (_, chunks, message, errorType, cancelled) => {
    const { stream, seen } = streamedBody(chunks);
    const error = await errorFromAnswer(new Response(stream, { status: 413 }));
    expect({ message: error.message, errorType: error.errorType, cancelled: seen.cancelled }).toEqual({ message, errorType, cancelled });
    // Reading stops at the first chunk past the limit (plus what the stream queued ahead).
    expect(seen.pulls).toBeLessThanOrEqual(ANSWER_TEXT_LIMIT / CHUNK + 3);
  });

  const abort = new DOMException("aborted", "AbortError");
  it.each([
    ["an abort", abort, "abort"],
    ["a refusal below 500", new HttpError(404, "gone"), "final"],
    ["a service error", new HttpError(503, "busy"), "retry"],
    ["a network failure", new TypeError("Failed to fetch"), "retry"],
    ["a body that is not JSON", new SyntaxError("Unexpected token"), "retry"],
  ])("a failed snapshot: %s", (_, error, kind) => {
    expect(snapshotFailureKind(error)).toBe(kind);
  });

  it("counts any failure after the operation was aborted as the abort", () => {
    const controller = new AbortController();
    controller.abort();
    expect(snapshotFailureKind(new HttpError(404, "x"), controller.signal)).toBe("abort");
  });

  it.each([
    ["an HttpError shows its type", new HttpError(402, "No credits", "billing"), { error: "No credits", errorType: "billing" }],
    ["an HttpError without a type", new HttpError(500, "Request failed (500)"), { error: "Request failed (500)", errorType: null }],
    ["a stream closed early", new StreamClosedBeforeTerminalError(), { error: "Stream closed before the turn finished", errorType: null }],
    ["a rejected text", "plain", { error: "plain", errorType: null }],
  ])("shown: %s", (_, error, shown) => {
    expect(failureShown(error)).toEqual(shown);
  });
});
