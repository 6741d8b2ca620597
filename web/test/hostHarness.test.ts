import { afterEach, describe, expect, it, vi } from "vitest";
import { qualifiesForAutoRun } from "../src/host/autoRun";
import { draftKeyFor, fnv1aBase36 } from "../src/host/draftKey";
import { HOST_TOOL_NAMES } from "../src/host/hostTools";
import { localHarnessRecord, probeHostInfo } from "../src/host/probeHostInfo";
import { runHostTool } from "../src/host/runHostTool";
import { hostTargetId } from "../src/host/targetId";
import type { ToolCall } from "../src/chat/types";
import { installFakeShell } from "./fakeShell";

afterEach(() => {
  delete window.__QUENRO_SHELL__;
  localStorage.clear();
});

describe("fnv1aBase36 and draftKeyFor", () => {
  it.each([
    ["the empty text is the offset basis", "", (2166136261).toString(36)],
    ["one letter", "a", (0xe40c292c).toString(36)],
    ["ASCII equals the byte-wise hash", "foobar", (0xbf9cf968).toString(36)],
    // One UTF-16 unit XORed whole, not its UTF-8 bytes.
    ["a character beyond Latin-1", "€", (Math.imul(2166136261 ^ 0x20ac, 16777619) >>> 0).toString(36)],
  ])("%s", (_, text, hash) => {
    expect(fnv1aBase36(text)).toBe(hash);
  });

  it("names a draft by service address, token and scope", () => {
    localStorage.setItem("quenro.server", "http://svc.test");
    expect(draftKeyFor("chat:S:new-job")).toBe(`desktop:${fnv1aBase36("http://svc.test|")}:chat:S:new-job`);
    localStorage.setItem("quenro.token", "tok");
    expect(draftKeyFor("chat:S:new-job")).toBe(`desktop:${fnv1aBase36("http://svc.test|tok")}:chat:S:new-job`);
    localStorage.setItem("quenro.server", "http://other.test");
    expect(draftKeyFor("chat:S:new-job")).not.toBe(`desktop:${fnv1aBase36("http://svc.test|tok")}:chat:S:new-job`);
    expect(draftKeyFor("")).toBeUndefined();
    expect(draftKeyFor(undefined)).toBeUndefined();
  });
});

describe("the automatic-run rule", () => {
  const base: ToolCall = { id: "c", name: "host_read_file", input: {}, status: "suspended", target: "client" };
  it.each<[string, Partial<ToolCall>, string | null, boolean]>([
    ["a suspended client call without a target asset", {}, null, true],
    ["addressed to this computer", { targetAssetId: "host_me" }, "host_me", true],
    ["addressed to another computer", { targetAssetId: "host_other" }, "host_me", false],
    ["addressed to a computer before this one's id is known", { targetAssetId: "host_me" }, null, false],
    ["not suspended", { status: "running" }, null, false],
    ["waiting for approval", { target: "approval" }, null, false],
    ["ask_user, whatever its target", { name: "ask_user" }, null, false],
    ["run_program", { name: "run_program" }, null, false],
    ["a tool this computer cannot run", { name: "quenro_update_asset" }, null, false],
  ])("%s", (_, over, targetId, runs) => {
    expect(qualifiesForAutoRun({ ...base, ...over }, targetId, HOST_TOOL_NAMES)).toBe(runs);
  });

  // Calls built by hand or kept from an older reading reach the rule as they
  // are: an address that is there but not a text is some other computer's,
  // however closely it resembles this one's id; null names none.
  it.each<[string, unknown, string, boolean]>([
    ["an empty text", "", "host_me", false],
    ["a list holding this computer's id", ["host_me"], "host_me", false],
    ["a text object of this computer's id", new String("host_me"), "host_me", false],
    ["an object that writes itself as this computer's id", { toString: () => "host_me" }, "host_me", false],
    ["a number equal to this computer's id read as a number", 7, "7", false],
    ["true", true, "true", false],
    ["an object", { id: "host_me" }, "host_me", false],
    ["null, which names no computer", null, "host_me", true],
  ])("an address that is %s", (_, address, targetId, runs) => {
    const call = { ...base, targetAssetId: address } as unknown as ToolCall;
    expect(qualifiesForAutoRun(call, targetId, HOST_TOOL_NAMES)).toBe(runs);
  });
});

describe("the host harness", () => {
  it("keeps a stored target id and replaces an empty one", () => {
    localStorage.setItem("quenro.host.targetId", "");
    const made = hostTargetId();
    expect(made).toMatch(/^host_[0-9a-f]{24}$/);
    expect(hostTargetId()).toBe(made);
    localStorage.setItem("quenro.host.targetId", "anything at all");
    expect(hostTargetId()).toBe("anything at all");
  });

  it("describes this computer in key order, naming an unnamed one", () => {
    const record = localHarnessRecord({ platform: "linux", hostname: "", os_version: "Linux 6.1", workdir: "/home/a" }, "host_x");
    expect(Object.entries(record)).toEqual([
      ["kind", "workstation"], ["targetId", "host_x"], ["platform", "linux"], ["name", "This computer"],
      ["hostname", ""], ["osVersion", "Linux 6.1"], ["workdir", "/home/a"],
    ]);
  });

  it("probes only inside the shell, and a failing probe is no harness", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await probeHostInfo()).toBeNull();
    expect(warn).not.toHaveBeenCalled();
    installFakeShell({});
    expect(await probeHostInfo()).toBeNull();
    expect(warn).toHaveBeenCalledWith("[hostHarness] host_info unavailable:", "command host_info not found");
  });

  it("runs a host tool with the agent's input unchanged and answers native failures as text", async () => {
    const calls = installFakeShell({
      host_read_file: (args) => ({ echoed: args }),
      host_list_dir: () => {
        throw "path is outside the accessible area (/etc)";
      },
    });
    const input = { path: "~/a.txt", offset: 2, limit: 5, unknown_key: true };
    expect(await runHostTool({ id: "1", name: "host_read_file", input, status: "suspended" })).toEqual({ output: { echoed: { input } } });
    expect(await runHostTool({ id: "2", name: "host_list_dir", input: undefined as never, status: "suspended" })).toEqual({
      error: "path is outside the accessible area (/etc)",
    });
    expect(calls[1]).toEqual({ name: "host_list_dir", args: { input: {} } });
    expect(await runHostTool({ id: "3", name: "toString", input: {}, status: "suspended" })).toEqual({ error: "Unknown host tool: toString" });
    expect(calls).toHaveLength(2);
  });
});
