import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { registerMacWorkstation, workstationExternalId } from "../src/native/macWorkstation";
import { NOT_IN_SHELL } from "../src/native/commandInterface";
import { setToken } from "../src/api/session";
import { useFakeService } from "./fakeService";
import { installFakeShell } from "./fakeShell";

const service = useFakeService();
const original = { platform: navigator.platform, userAgent: navigator.userAgent };

function pretend(platform: string, userAgent: string): void {
  Object.defineProperty(navigator, "platform", { value: platform, configurable: true });
  Object.defineProperty(navigator, "userAgent", { value: userAgent, configurable: true });
}

const MAC_UA = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";

beforeEach(() => {
  setToken("tok");
  pretend("MacIntel", MAC_UA);
  service.on("GET", "/api/worlds", { body: [{ id: "wld_1", name: "First" }, { id: "wld_2", name: "Second" }] });
  service.on("POST", "/api/scenes/wld_1/assets", { status: 201, body: { id: "ast_9" } });
});
afterEach(() => pretend(original.platform, original.userAgent));

const connected = { control_status: () => ({ configured: false, target_asset_id: null }), control_connect: () => null };

describe("registerMacWorkstation", () => {
  it("skips outside the shell and on other platforms without calling a command", async () => {
    expect(await registerMacWorkstation()).toEqual({ kind: "skipped", reason: NOT_IN_SHELL });
    const calls = installFakeShell(connected);
    pretend("Win32", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
    expect(await registerMacWorkstation()).toEqual({ kind: "skipped", reason: "not a Mac" });
    expect(calls).toEqual([]);
  });

  it("skips without a token", async () => {
    installFakeShell(connected);
    localStorage.removeItem("quenro.token");
    expect(await registerMacWorkstation()).toEqual({ kind: "skipped", reason: "no auth token" });
  });

  it("registers in the first world and connects the channel to the stored service", async () => {
    const calls = installFakeShell(connected);
    expect(await registerMacWorkstation()).toEqual({ kind: "registered", assetId: "ast_9", sceneId: "wld_1", sceneName: "First" });
    const [create] = service.requests("POST", "/api/scenes/wld_1/assets");
    const body = JSON.parse(create.body);
    expect(body).toMatchObject({ name: "This Mac", description: "", type: "macos/workstation" });
    expect(body.externalId).toMatch(/^mac-[0-9a-z]+-[0-9a-z]+$/);
    expect(calls.map((c) => c.name)).toEqual(["control_status", "control_connect"]);
    expect(calls[1].args).toEqual({ serverUrl: service.url, userToken: "tok", targetAssetId: "ast_9", heartbeatFields: null });
  });

  it("names the asset Workstation when only the platform says darwin", async () => {
    installFakeShell(connected);
    pretend("", "something darwin something");
    expect((await registerMacWorkstation()).kind).toBe("registered");
    expect(JSON.parse(service.requests("POST", "/api/scenes/wld_1/assets")[0].body).name).toBe("Workstation");
  });

  it("stops at an existing channel, but not at one without a target", async () => {
    installFakeShell({ control_status: () => ({ configured: true, target_asset_id: "ast_old" }) });
    expect(await registerMacWorkstation()).toEqual({ kind: "already-configured", assetId: "ast_old" });
    installFakeShell({ ...connected, control_status: () => ({ configured: true, target_asset_id: "" }) });
    expect((await registerMacWorkstation()).kind).toBe("registered");
  });

  it.each([
    ["control_status", () => installFakeShell({ control_status: () => Promise.reject("no command interface") }), "control_status: no command interface"],
    ["the world list", () => { installFakeShell(connected); service.on("GET", "/api/worlds", { status: 500, body: "down" }); }, "listRoots: Error: down"],
    ["asset creation", () => { installFakeShell(connected); service.on("POST", "/api/scenes/wld_1/assets", { status: 403, body: "denied" }); }, "create asset: Error: denied"],
    ["control_connect", () => installFakeShell({ ...connected, control_connect: () => Promise.reject("cannot write") }), "control_connect: cannot write"],
  ])("reports a failure of %s", async (_label, arrange, message) => {
    arrange();
    expect(await registerMacWorkstation()).toEqual({ kind: "error", message });
  });

  it("skips a user without worlds", async () => {
    installFakeShell(connected);
    service.on("GET", "/api/worlds", { body: [] });
    expect(await registerMacWorkstation()).toEqual({ kind: "skipped", reason: "no scenes yet — create a world first" });
  });

  it("builds the external id from the time and a random number in base 36", () => {
    expect(workstationExternalId(1_700_000_000_000, 0.5)).toBe(`mac-${(1_700_000_000_000).toString(36)}-${(500_000).toString(36)}`);
  });
});
