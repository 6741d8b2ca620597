import { describe, expect, it, vi } from "vitest";
import { startUpdateCheck } from "../src/native/startUpdateCheck";
import { checkForAppUpdate, updateQuestion } from "../src/native/updater";
import { installFakeShell } from "./fakeShell";

const update = { rid: 42, version: "1.7.0", currentVersion: "1.6.0", date: "2026-07-18", body: "Faster sync." };

describe("checkForAppUpdate", () => {
  it("asks with the version and notes, and with two empty lines without notes", () => {
    expect(updateQuestion(update)).toBe("A new version (1.7.0) is available.\n\nFaster sync.\n\nDownload and install now?");
    expect(updateQuestion({ version: "2.0.0" })).toBe("A new version (2.0.0) is available.\n\n\n\nDownload and install now?");
  });

  it("does nothing when there is no update", async () => {
    const calls = installFakeShell({ "plugin:updater|check": () => null });
    const confirm = vi.spyOn(window, "confirm");
    await checkForAppUpdate();
    expect(confirm).not.toHaveBeenCalled();
    expect(calls.map((c) => c.name)).toEqual(["plugin:updater|check"]);
  });

  it("installs only what the user accepts, with a progress stream", async () => {
    const handlers = { "plugin:updater|check": () => update, "plugin:updater|download_and_install": () => null };
    let calls = installFakeShell(handlers);
    vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    await checkForAppUpdate();
    expect(calls.map((c) => c.name)).toEqual(["plugin:updater|check"]);

    calls = installFakeShell(handlers);
    await checkForAppUpdate();
    expect(calls[1]).toEqual({ name: "plugin:updater|download_and_install", args: { rid: 42, onEvent: { __progressStream__: 1 } } });
  });

  it("logs failures, outside the shell too, and never throws", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await checkForAppUpdate();
    installFakeShell({ "plugin:updater|check": () => update, "plugin:updater|download_and_install": () => Promise.reject("bad signature") });
    vi.spyOn(window, "confirm").mockReturnValue(true);
    await checkForAppUpdate();
    expect(log.mock.calls.map((c) => c[0])).toEqual(["[updater]", "[updater]"]);
    expect(log.mock.calls[1][1]).toBe("bad signature");
  });
});

describe("startUpdateCheck", () => {
  it("loads and runs the update check inside the shell only", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const checkForAppUpdate = vi.fn(async () => {});
    const load = vi.fn(async () => ({ checkForAppUpdate }));
    startUpdateCheck(load);
    expect(load).not.toHaveBeenCalled();

    installFakeShell({});
    startUpdateCheck(load);
    await vi.waitFor(() => expect(checkForAppUpdate).toHaveBeenCalledTimes(1));
    expect(load).toHaveBeenCalledTimes(1);
    expect(log).not.toHaveBeenCalled();
  });

  it("logs a chunk that fails to load", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeShell({});
    startUpdateCheck(() => Promise.reject(new Error("chunk gone")));
    await vi.waitFor(() => expect(log).toHaveBeenCalledWith("[updater]", new Error("chunk gone")));
  });
});
