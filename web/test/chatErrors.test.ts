import { describe, expect, it } from "vitest";
import { errorFromAnswer, failureShown, HttpError, snapshotFailureKind, StreamClosedBeforeTerminalError } from "../src/chat/errors";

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
