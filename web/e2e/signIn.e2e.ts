import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { SEED_EMAIL, SEED_PASSWORD, freshPage, startStage, stopStage, stored, type Stage } from "./harness";

let stage: Stage;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  stage = await startStage();
}, 60_000);
afterAll(() => stopStage(stage));
beforeEach(async () => {
  await stage.service.reset();
  ({ context, page } = await freshPage(stage));
});
afterEach(() => context?.close());

async function signInWithEmail(email: string, password: string): Promise<void> {
  await page.goto(stage.app.url + "/");
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
}

const hasToken = async () => ((await stored(page, "quenro.token")) ?? "") !== "";

describe("sign-in page", () => {
  it("signs in with e-mail and password and opens the first world's first scene", async () => {
    await signInWithEmail(SEED_EMAIL, SEED_PASSWORD);
    await page.getByTitle("Ada Lovelace").waitFor();
    await page.waitForURL(/\/[\w-]+\/[\w-]+$/);
    expect(await hasToken()).toBe(true);
  });

  it("shows the service's refusal text and keeps what was typed", async () => {
    await signInWithEmail(SEED_EMAIL, "wrong password");
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("Invalid email or password");
    expect(await page.getByLabel("Email").inputValue()).toBe(SEED_EMAIL);
    expect(await hasToken()).toBe(false);
    expect(await page.getByRole("button", { name: "Sign in", exact: true }).isEnabled()).toBe(true);
  });

  it("keeps the submit button off until both fields are filled", async () => {
    await page.goto(stage.app.url + "/");
    const submit = page.getByRole("button", { name: "Sign in", exact: true });
    expect(await submit.isDisabled()).toBe(true);
    await page.getByLabel("Email").fill(SEED_EMAIL);
    expect(await submit.isDisabled()).toBe(true);
    await page.getByLabel("Password").fill("x");
    expect(await submit.isEnabled()).toBe(true);
  });

  it("registers a new account without sending an empty name", async () => {
    await page.goto(stage.app.url + "/");
    await page.getByRole("button", { name: "Don't have an account? Create one" }).click();
    await page.getByRole("heading", { name: "Create account." }).waitFor();
    const registration = page.waitForRequest((r) => r.url().endsWith("/auth/register") && r.method() === "POST");
    await page.getByLabel("Email").fill("new.person@example.com");
    await page.getByLabel("Password").fill("a long password");
    await page.getByRole("button", { name: "Create account", exact: true }).click();
    expect(JSON.parse((await registration).postData()!)).toEqual({ email: "new.person@example.com", password: "a long password" });
    await page.getByTitle("new.person@example.com").waitFor();
  });

  it("signs in through the browser when the page itself asked for it", async () => {
    await page.goto(stage.app.url + "/");
    await page.getByRole("button", { name: "Continue with Google" }).click();
    await page.getByTitle("Ada Lovelace").waitFor();
    const url = new URL(page.url());
    expect(url.searchParams.has("token")).toBe(false);
    expect(await hasToken()).toBe(true);
  });

  it("shows the error a browser sign-in came back with", async () => {
    await stage.service.control("POST", "/__test/sign-in-failure", { error: "access_denied" });
    await page.goto(stage.app.url + "/");
    await page.getByRole("button", { name: "Continue with GitHub" }).click();
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("access_denied");
    expect(new URL(page.url()).search).toBe("");
  });

  it("ignores a sign-in return it did not ask for", async () => {
    await page.goto(`${stage.app.url}/?token=planted&server=${encodeURIComponent("http://127.0.0.1:1")}&keep=1`);
    await page.getByRole("heading", { name: "Sign in." }).waitFor();
    expect(await hasToken()).toBe(false);
    expect(await stored(page, "quenro.server")).toBe(stage.service.url);
    expect(new URL(page.url()).search).toBe("?keep=1");
  });

  it("offers the development sign-in for a loopback server and reports its refusal", async () => {
    await page.goto(stage.app.url + "/");
    const server = page.getByLabel("Server URL");
    await server.fill("http://localhost:8787/api");
    expect(await page.getByRole("button", { name: "Dev sign-in (localhost)" }).count()).toBe(0);
    await server.fill(stage.service.url + "/");
    await stage.service.control("POST", "/__test/sign-in-failure", { error: "dev sign-in is off" });
    await page.getByRole("button", { name: "Dev sign-in (localhost)" }).click();
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("Dev login: dev sign-in is off");
    expect(await stored(page, "quenro.server")).toBe(stage.service.url);

    await page.getByRole("button", { name: "Dev sign-in (localhost)" }).click();
    await page.getByTitle("Ada Lovelace").waitFor();
  });

  it("signs out keeping the server address", async () => {
    await signInWithEmail(SEED_EMAIL, SEED_PASSWORD);
    await page.getByTitle("Ada Lovelace").click();
    await page.getByRole("menuitem", { name: "Sign out" }).click();
    await page.getByRole("heading", { name: "Sign in." }).waitFor();
    expect(await hasToken()).toBe(false);
    expect(await stored(page, "quenro.server")).toBe(stage.service.url);
    expect(await page.getByLabel("Server URL").inputValue()).toBe(stage.service.url);
  });

  it("drops a refused stored token at start and shows the sign-in page", async () => {
    await page.goto(stage.app.url + "/");
    await page.evaluate(() => localStorage.setItem("quenro.token", "revoked"));
    await page.reload();
    await page.getByRole("heading", { name: "Sign in." }).waitFor();
    expect(await hasToken()).toBe(false);
  });

  it("after a confirmed sign-in in a plain browser, reports both follow-up steps on the console only", async () => {
    const lines: string[] = [];
    page.on("console", (m) => lines.push(m.text()));
    await signInWithEmail(SEED_EMAIL, SEED_PASSWORD);
    await page.getByTitle("Ada Lovelace").waitFor();
    await expect.poll(() => lines.filter((l) => l.startsWith("[updater]")).length).toBe(1);
    await expect.poll(() => lines.filter((l) => l.startsWith("[mac control]")).length).toBe(1);
  });

  it("falls back to the built-in address when the server field is emptied", async () => {
    await page.goto(stage.app.url + "/");
    await page.getByLabel("Server URL").fill("");
    await page.getByLabel("Email").focus();
    expect(await stored(page, "quenro.server")).toBe("");
    await page.reload();
    await page.getByRole("button", { name: "Self-hosted? Change server" }).waitFor();
    expect(await page.getByLabel("Server URL").count()).toBe(0);
  });

  it("adopts the server of a pending sign-in return, without its slash, before checking the token", async () => {
    const { token } = (await stage.service.control("POST", "/auth/login", { email: SEED_EMAIL, password: SEED_PASSWORD })) as { token: string };
    await page.goto(stage.app.url + "/");
    await page.evaluate(() => {
      localStorage.setItem("quenro.server", "http://127.0.0.1:1");
      sessionStorage.setItem("quenro.signInPending", "1");
    });
    const query = new URLSearchParams({ token, server: stage.service.url + "/" });
    await page.goto(`${stage.app.url}/?${query}`);
    await page.getByTitle("Ada Lovelace").waitFor();
    expect(await stored(page, "quenro.server")).toBe(stage.service.url);
    expect(new URL(page.url()).searchParams.has("token")).toBe(false);
  });

  it("refuses a returned server that is not a web address", async () => {
    await page.goto(stage.app.url + "/");
    await page.evaluate(() => sessionStorage.setItem("quenro.signInPending", "1"));
    await page.goto(`${stage.app.url}/?server=${encodeURIComponent("javascript:alert(1)")}&error=denied`);
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("denied");
    expect(await stored(page, "quenro.server")).toBe(stage.service.url);
  });
});

