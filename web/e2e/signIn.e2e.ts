import { describe, expect, it } from "vitest";
import { SEED_EMAIL, SEED_PASSWORD, freshPage, stored, useBrowserTest } from "./harness";
import { expectFitsNarrow } from "./narrow";

const ui = useBrowserTest(freshPage);

async function signInWithEmail(email: string, password: string): Promise<void> {
  await ui.page.goto(ui.stage.app.url + "/");
  await ui.page.getByLabel("Email").fill(email);
  await ui.page.getByLabel("Password").fill(password);
  await ui.page.getByRole("button", { name: "Sign in", exact: true }).click();
}

// The scene's job cards carry the same title on their person marks: the
// account button is the one of them that opens a menu.
const accountButton = () => ui.page.getByTitle("Ada Lovelace").and(ui.page.locator("[aria-expanded]"));

const hasToken = async () => ((await stored(ui.page, "quenro.token")) ?? "") !== "";

describe("sign-in page", () => {
  it("signs in with e-mail and password and opens the first world's first scene", async () => {
    await signInWithEmail(SEED_EMAIL, SEED_PASSWORD);
    await accountButton().waitFor();
    await ui.page.waitForURL(/\/[\w-]+\/[\w-]+$/);
    expect(await hasToken()).toBe(true);
  });

  it("shows the service's refusal text and keeps what was typed", async () => {
    await signInWithEmail(SEED_EMAIL, "wrong password");
    await expect.poll(() => ui.page.getByRole("alert").textContent()).toBe("Invalid email or password");
    expect(await ui.page.getByLabel("Email").inputValue()).toBe(SEED_EMAIL);
    expect(await hasToken()).toBe(false);
    expect(await ui.page.getByRole("button", { name: "Sign in", exact: true }).isEnabled()).toBe(true);
    await expectFitsNarrow(ui.page);
  });

  it("keeps the submit button off until both fields are filled", async () => {
    await ui.page.goto(ui.stage.app.url + "/");
    const submit = ui.page.getByRole("button", { name: "Sign in", exact: true });
    expect(await submit.isDisabled()).toBe(true);
    await ui.page.getByLabel("Email").fill(SEED_EMAIL);
    expect(await submit.isDisabled()).toBe(true);
    await ui.page.getByLabel("Password").fill("x");
    expect(await submit.isEnabled()).toBe(true);
  });

  it("registers a new account without sending an empty name", async () => {
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.getByRole("button", { name: "Don't have an account? Create one" }).click();
    await ui.page.getByRole("heading", { name: "Create account." }).waitFor();
    const registration = ui.page.waitForRequest((r) => r.url().endsWith("/auth/register") && r.method() === "POST");
    await ui.page.getByLabel("Email").fill("new.person@example.com");
    await ui.page.getByLabel("Password").fill("a long password");
    await ui.page.getByRole("button", { name: "Create account", exact: true }).click();
    expect(JSON.parse((await registration).postData()!)).toEqual({ email: "new.person@example.com", password: "a long password" });
    await ui.page.getByTitle("new.person@example.com").waitFor();
  });

  it("signs in through the browser when the page itself asked for it", async () => {
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.getByRole("button", { name: "Continue with Google" }).click();
    await accountButton().waitFor();
    const url = new URL(ui.page.url());
    expect(url.searchParams.has("token")).toBe(false);
    expect(await hasToken()).toBe(true);
  });

  it("shows the error a browser sign-in came back with", async () => {
    await ui.stage.service.control("POST", "/__test/sign-in-failure", { error: "access_denied" });
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.getByRole("button", { name: "Continue with GitHub" }).click();
    await expect.poll(() => ui.page.getByRole("alert").textContent()).toBe("access_denied");
    expect(new URL(ui.page.url()).search).toBe("");
  });

  it("ignores a sign-in return it did not ask for", async () => {
    await ui.page.goto(`${ui.stage.app.url}/?token=planted&server=${encodeURIComponent("http://127.0.0.1:1")}&keep=1`);
    await ui.page.getByRole("heading", { name: "Sign in." }).waitFor();
    expect(await hasToken()).toBe(false);
    expect(await stored(ui.page, "quenro.server")).toBe(ui.stage.service.url);
    expect(new URL(ui.page.url()).search).toBe("?keep=1");
  });

  it("offers the development sign-in for a loopback server and reports its refusal", async () => {
    await ui.page.goto(ui.stage.app.url + "/");
    const server = ui.page.getByLabel("Server URL");
    await server.fill("http://localhost:8787/api");
    expect(await ui.page.getByRole("button", { name: "Dev sign-in (localhost)" }).count()).toBe(0);
    await server.fill(ui.stage.service.url + "/");
    await ui.stage.service.control("POST", "/__test/sign-in-failure", { error: "dev sign-in is off" });
    await ui.page.getByRole("button", { name: "Dev sign-in (localhost)" }).click();
    await expect.poll(() => ui.page.getByRole("alert").textContent()).toBe("Dev login: dev sign-in is off");
    expect(await stored(ui.page, "quenro.server")).toBe(ui.stage.service.url);

    await ui.page.getByRole("button", { name: "Dev sign-in (localhost)" }).click();
    await accountButton().waitFor();
  });

  it("signs out keeping the server address", async () => {
    await signInWithEmail(SEED_EMAIL, SEED_PASSWORD);
    await accountButton().click();
    await ui.page.getByRole("menuitem", { name: "Sign out" }).click();
    await ui.page.getByRole("heading", { name: "Sign in." }).waitFor();
    expect(await hasToken()).toBe(false);
    expect(await stored(ui.page, "quenro.server")).toBe(ui.stage.service.url);
    expect(await ui.page.getByLabel("Server URL").inputValue()).toBe(ui.stage.service.url);
  });

  it("drops a refused stored token at start and shows the sign-in page", async () => {
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.evaluate(() => localStorage.setItem("quenro.token", "revoked"));
    await ui.page.reload();
    await ui.page.getByRole("heading", { name: "Sign in." }).waitFor();
    expect(await hasToken()).toBe(false);
  });

  // Each of these counts as a failed check: the token goes and the sign-in page shows, without a message.
  it.each([
    ["a 2xx answer with an empty body", { status: 200, headers: { "Access-Control-Allow-Origin": "*" }, body: "" }],
    ["a JSON answer that is not a user", { status: 200, headers: { "Access-Control-Allow-Origin": "*" }, contentType: "application/json", body: "[]" }],
    ["no service at all", null],
  ])("drops a stored token at start when the check meets %s", async (_, answer) => {
    const failures: string[] = [];
    ui.page.on("pageerror", (e) => failures.push(e.message));
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.evaluate(() => localStorage.setItem("quenro.token", "planted"));
    if (answer) await ui.page.route("**/auth/me", (route) => route.fulfill(answer));
    // A closed loopback port stands for a service that cannot be reached.
    else await ui.page.evaluate(() => localStorage.setItem("quenro.server", "http://127.0.0.1:9"));
    await ui.page.reload();
    await ui.page.getByRole("heading", { name: "Sign in." }).waitFor();
    expect(await hasToken()).toBe(false);
    expect(await ui.page.getByRole("alert").count()).toBe(0);
    expect(failures).toEqual([]);
  });

  // The update check is the shell's: a plain browser neither loads its chunk
  // nor logs a call that could only fail. Both steps start in the same moment,
  // so once the registration has reported, the update check was passed over.
  it("after a confirmed sign-in in a plain browser, reports the registration on the console and skips the update check", async () => {
    const lines: string[] = [];
    const chunks: string[] = [];
    ui.page.on("console", (m) => lines.push(m.text()));
    ui.page.on("request", (r) => /\/assets\/updater-[\w-]+\.js$/.test(r.url()) && chunks.push(r.url()));
    await signInWithEmail(SEED_EMAIL, SEED_PASSWORD);
    await accountButton().waitFor();
    await expect.poll(() => lines.filter((l) => l.startsWith("[mac control]")).length).toBe(1);
    expect(lines.filter((l) => l.startsWith("[updater]"))).toEqual([]);
    expect(chunks).toEqual([]);
  });

  it("falls back to the built-in address when the server field is emptied", async () => {
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.getByLabel("Server URL").fill("");
    await ui.page.getByLabel("Email").focus();
    expect(await stored(ui.page, "quenro.server")).toBe("");
    await ui.page.reload();
    await ui.page.getByRole("button", { name: "Self-hosted? Change server" }).waitFor();
    expect(await ui.page.getByLabel("Server URL").count()).toBe(0);
  });

  it("adopts the server of a pending sign-in return, without its slash, before checking the token", async () => {
    const { token } = (await ui.stage.service.control("POST", "/auth/login", { email: SEED_EMAIL, password: SEED_PASSWORD })) as { token: string };
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.evaluate(() => {
      localStorage.setItem("quenro.server", "http://127.0.0.1:1");
      sessionStorage.setItem("quenro.signInPending", "1");
    });
    const query = new URLSearchParams({ token, server: ui.stage.service.url + "/" });
    await ui.page.goto(`${ui.stage.app.url}/?${query}`);
    await accountButton().waitFor();
    expect(await stored(ui.page, "quenro.server")).toBe(ui.stage.service.url);
    expect(new URL(ui.page.url()).searchParams.has("token")).toBe(false);
  });

  it("refuses a returned server that is not a web address", async () => {
    await ui.page.goto(ui.stage.app.url + "/");
    await ui.page.evaluate(() => sessionStorage.setItem("quenro.signInPending", "1"));
    await ui.page.goto(`${ui.stage.app.url}/?server=${encodeURIComponent("javascript:alert(1)")}&error=denied`);
    await expect.poll(() => ui.page.getByRole("alert").textContent()).toBe("denied");
    expect(await stored(ui.page, "quenro.server")).toBe(ui.stage.service.url);
  });
});

