import { describe, expect, it } from "vitest";
import { apiRequest } from "../src/api/request";
import { ANSWER_TEXT_LIMIT } from "../src/api/readTextUpTo";
import { getServerUrl, setServerUrl, setToken } from "../src/api/session";
import { search } from "../src/api/resources";
import { BUILT_IN_SERVICE_URL } from "../src/config";
import { useFakeService } from "./fakeService";

const service = useFakeService();

describe("service address", () => {
  it.each([
    ["missing", null, BUILT_IN_SERVICE_URL],
    ["empty", "", BUILT_IN_SERVICE_URL],
    ["stored", "http://example.test:9", "http://example.test:9"],
  ])("%s address reads as expected", (_label, stored, expected) => {
    localStorage.clear();
    if (stored !== null) localStorage.setItem("quenro.server", stored);
    expect(getServerUrl()).toBe(expected);
  });

  it("drops exactly one trailing slash when stored", () => {
    setServerUrl("http://example.test//");
    expect(getServerUrl()).toBe("http://example.test/");
  });
});

describe("apiRequest", () => {
  it("shares one request between identical reads in flight, and sends again after", async () => {
    service.on("GET", "/api/worlds", { body: [{ id: "w1" }], hold: true });
    const first = apiRequest("/api/worlds", { auth: true });
    const second = apiRequest("/api/worlds", { auth: true });
    await waitFor(() => service.requests("GET", "/api/worlds").length === 1);
    service.release();
    expect(await first).toEqual([{ id: "w1" }]);
    expect(await second).toBe(await first);
    expect(service.requests("GET", "/api/worlds")).toHaveLength(1);

    service.on("GET", "/api/worlds", { body: [] });
    expect(await apiRequest("/api/worlds", { auth: true })).toEqual([]);
    expect(service.requests("GET", "/api/worlds")).toHaveLength(2);
  });

  it("never shares writes", async () => {
    service.on("POST", "/api/worlds", { body: { id: "new" } });
    const writes = [1, 2].map(() => apiRequest("/api/worlds", { method: "post", body: "{}" }));
    await Promise.all(writes);
    expect(service.requests("POST", "/api/worlds")).toHaveLength(2);
  });

  it("does not share a read that carries a body", () => {
    const a = apiRequest("/api/worlds", { body: "{}" });
    const b = apiRequest("/api/worlds", { body: "{}" });
    expect(a).not.toBe(b);
    return Promise.allSettled([a, b]);
  });

  it("sends JSON content type always and the bearer only when asked and stored", async () => {
    service.on("GET", "/auth/me", { body: {} });
    await apiRequest("/auth/me", { headers: { "content-type": "text/plain", "X-Extra": "1" } });
    setToken("tok-1");
    await apiRequest("/auth/me?x=1");
    await apiRequest("/auth/me?x=2", { auth: true });
    const [plain, noAuth, withAuth] = service.requests("GET", "/auth/me");
    expect(plain.headers["content-type"]).toBe("application/json");
    expect(plain.headers["x-extra"]).toBe("1");
    expect(noAuth.headers.authorization).toBeUndefined();
    expect(withAuth.headers.authorization).toBe("Bearer tok-1");
  });

  it.each([
    ["the body text of a refusal", { status: 401, body: '{"error":"nope"}' }, '{"error":"nope"}'],
    ["status and status text for an empty refusal", { status: 404, statusText: "Not Found", body: "" }, "404 Not Found"],
    ["status and status text for a refusal too long to read", { status: 500, statusText: "Internal Server Error", body: "x".repeat(ANSWER_TEXT_LIMIT + 1) }, /^500 Internal Server Error$/],
  ])("fails with %s", async (_label, answer, message) => {
    service.on("GET", "/refused", answer);
    await expect(apiRequest("/refused")).rejects.toThrow(message);
  });

  it.each([
    ["no content", { status: 204 }, undefined],
    ["an empty success", { status: 200, body: "" }, undefined],
    ["a JSON null", { status: 200, body: "null" }, null],
    ["a JSON body", { status: 201, body: '{"id":"a"}' }, { id: "a" }],
  ])("answers %s with what it says", async (_label, answer, expected) => {
    service.on("DELETE", "/gone", answer);
    expect(await apiRequest("/gone", { method: "DELETE" })).toEqual(expected);
  });

  it("fails on a success whose body is not JSON", async () => {
    service.on("DELETE", "/gone", { status: 200, body: "<html>" });
    await expect(apiRequest("/gone", { method: "DELETE" })).rejects.toThrow(SyntaxError);
  });

  it("answers an empty search without asking the service", async () => {
    expect(await search("   ")).toEqual([]);
    expect(service.seen).toHaveLength(0);
  });
});

async function waitFor(condition: () => boolean): Promise<void> {
  for (let i = 0; i < 200 && !condition(); i++) await new Promise((r) => setTimeout(r, 5));
  expect(condition()).toBe(true);
}
