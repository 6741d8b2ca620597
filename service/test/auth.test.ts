import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { reset, SEED_PASSWORD, useService, type CallOptions } from "./helpers.ts";

const h = useService();
beforeEach(() => reset(h));

describe("e-mail sign-in and registration", () => {
  it("answers a token that /auth/me accepts, and refuses wrong credentials with a text body", async () => {
    const cases = [
      { email: "ada@example.com", password: SEED_PASSWORD, status: 200 },
      { email: "ADA@example.com", password: SEED_PASSWORD, status: 200 },
      { email: "ada@example.com", password: "wrong", status: 401 },
      { email: "nobody@example.com", password: SEED_PASSWORD, status: 401 },
    ];
    for (const c of cases) {
      const answer = await h.call("/auth/login", { method: "POST", body: { email: c.email, password: c.password } });
      assert.equal(answer.status, c.status, c.email);
      if (c.status !== 200) {
        assert.match(answer.headers.get("content-type")!, /^text\/plain/);
        assert.equal(answer.text, "Invalid email or password");
        continue;
      }
      const me = await h.call("/auth/me", { token: answer.json.token });
      assert.deepEqual(me.json, { id: "usr_ada", name: "Ada Lovelace", email: "ada@example.com" });
    }
  });

  it("registers with and without a name, and refuses a second account for one address", async () => {
    const named = await h.call("/auth/register", { method: "POST", body: { email: "lin@example.com", password: "lovelace-1843", name: "Lin" } });
    assert.equal(named.status, 201);
    assert.deepEqual((await h.call("/auth/me", { token: named.json.token })).json.name, "Lin");

    const unnamed = await h.call("/auth/register", { method: "POST", body: { email: "kim@example.com", password: "12345678" } });
    assert.equal((await h.call("/auth/me", { token: unnamed.json.token })).json.name, "");
    // The new account can sign in by e-mail too.
    assert.equal((await h.call("/auth/login", { method: "POST", body: { email: "kim@example.com", password: "12345678" } })).status, 200);

    const again = await h.call("/auth/register", { method: "POST", body: { email: "lin@example.com", password: "another-password" } });
    assert.equal(again.status, 409);
    const malformed = await h.call("/auth/register", { method: "POST", body: { email: "lin@example.com" } });
    assert.equal(malformed.status, 400);
    assert.equal(malformed.text, "password must be a text");
  });

  it("refuses a password shorter than 8 characters on sign-up, saying so", async () => {
    for (const password of ["x", "1234567", "ab😀😀😀😀d"]) {
      const answer = await h.call("/auth/register", { method: "POST", body: { email: "short@example.com", password } });
      assert.equal(answer.status, 400, password);
      assert.equal(answer.text, "Choose a password of at least 8 characters.");
    }
    assert.equal((await h.call("/auth/login", { method: "POST", body: { email: "short@example.com", password: "x" } })).status, 401);
  });

  it("refuses a missing, malformed or unknown bearer token with 401", async () => {
    const headerCases: Record<string, string>[] = [{}, { Authorization: "Bearer" }, { Authorization: "Basic abc" }, { Authorization: "Bearer qk_unknown" }];
    for (const headers of headerCases) {
      const answer = await h.call("/auth/me", { headers });
      assert.equal(answer.status, 401, JSON.stringify(headers));
      assert.match(answer.headers.get("content-type")!, /^text\/plain/);
    }
  });
});

describe("development sign-in", () => {
  it("takes a plain POST with no body and answers a token of the seeded user", async () => {
    const res = await fetch(`${h.base}/dev/login`, { method: "POST" });
    assert.equal(res.status, 200);
    const { token } = (await res.json()) as { token: string };
    assert.equal((await h.call("/auth/me", { token })).json.email, "ada@example.com");
  });

  it("refuses a request that is not plain", async () => {
    const cases: [CallOptions, string][] = [
      [{ token: "anything" }, "dev sign-in takes no bearer token"],
      [{ headers: { "Content-Type": "application/json" } }, "dev sign-in takes no content type"],
    ];
    for (const [options, error] of cases) {
      const refused = await h.call("/dev/login", { method: "POST", ...options });
      assert.equal(refused.status, 400, error);
      assert.deepEqual(refused.json, { error });
    }
    const withBody = await fetch(`${h.base}/dev/login`, { method: "POST", body: new Blob(["x"]) });
    assert.equal(withBody.status, 400);
    assert.deepEqual(await withBody.json(), { error: "dev sign-in takes no body" });
  });

  it("fails once with a JSON error when a failure is scripted", async () => {
    await h.call("/__test/sign-in-failure", { method: "POST", body: { error: "dev sign-in is switched off" } });
    const failed = await h.call("/dev/login", { method: "POST" });
    assert.equal(failed.status, 403);
    assert.deepEqual(failed.json, { error: "dev sign-in is switched off" });
    assert.equal((await h.call("/dev/login", { method: "POST" })).status, 200);
  });
});

describe("browser sign-in pages", () => {
  const providers = ["/auth/github", "/auth/google/signin"];

  it("sends a desktop sign-in to the loopback listener with a working token", async () => {
    for (const path of providers) {
      const answer = await h.call(`${path}?client=desktop`);
      assert.equal(answer.status, 302, path);
      const target = new URL(answer.headers.get("location")!);
      assert.equal(`${target.origin}${target.pathname}`, "http://127.0.0.1:19285/");
      assert.deepEqual([...target.searchParams.keys()], ["token"]);
      assert.equal((await h.call("/auth/me", { token: target.searchParams.get("token") })).status, 200);
    }
  });

  it("sends a web sign-in back to returnTo, keeping its own query", async () => {
    const returnTo = "http://localhost:5173/northwind-labs?job=job_1";
    const answer = await h.call(`/auth/github?client=web&returnTo=${encodeURIComponent(returnTo)}`);
    assert.equal(answer.status, 302);
    const target = new URL(answer.headers.get("location")!);
    assert.equal(target.origin + target.pathname, "http://localhost:5173/northwind-labs");
    assert.equal(target.searchParams.get("job"), "job_1");
    assert.equal((await h.call("/auth/me", { token: target.searchParams.get("token") })).status, 200);
  });

  it("hands no token to an address outside the app, nor without a known client", async () => {
    const refused = [
      "/auth/github?client=web&returnTo=https%3A%2F%2Fevil.example%2F",
      "/auth/github?client=web",
      "/auth/google/signin?client=mobile",
      "/auth/google/signin",
    ];
    for (const path of refused) {
      const answer = await h.call(path);
      assert.equal(answer.status, 400, path);
      assert.equal(answer.headers.get("location"), null);
    }
  });

  it("returns a scripted failure as `error` for both clients", async () => {
    await h.call("/__test/sign-in-failure", { method: "POST", body: { error: "access_denied: <b>no</b>" } });
    const desktop = new URL((await h.call("/auth/github?client=desktop")).headers.get("location")!);
    assert.deepEqual([...desktop.searchParams.entries()], [["error", "access_denied: <b>no</b>"]]);

    await h.call("/__test/sign-in-failure", { method: "POST", body: { error: "cancelled" } });
    const web = new URL((await h.call("/auth/google/signin?client=web&returnTo=http%3A%2F%2F127.0.0.1%3A4173%2F")).headers.get("location")!);
    assert.deepEqual([...web.searchParams.entries()], [["error", "cancelled"]]);
  });
});
