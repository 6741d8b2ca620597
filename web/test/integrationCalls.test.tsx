import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { browseProvider, providerAction, signInAddress } from "../src/api/integrations";
import { setToken } from "../src/api/session";
import { ConnectAccount, POLL_EVERY_MS, WAIT_AT_MOST_MS } from "../src/integrations/ConnectAccount";
import { useFakeService } from "./fakeService";

const service = useFakeService();

describe("provider calls", () => {
  it("encodes the provider where it enters an address", async () => {
    service.on("GET", "/api/providers/evil%2F..%3Fx%3D1/browse", { body: { items: [{ id: "i", name: "I" }], needsConnection: true } });
    service.on("POST", "/api/providers/evil%2F..%3Fx%3D1/crud", { body: { error: "nope" } });
    const provider = "evil/..?x=1";
    expect(await browseProvider(provider, { worldId: "w 1", type: "t&u", sceneId: "s" })).toEqual({ items: [{ id: "i", name: "I" }], needsConnection: true });
    expect(service.seen[0].path).toBe("/api/providers/evil%2F..%3Fx%3D1/browse?orgId=w+1&type=t%26u&sceneId=s");
    expect(await providerAction(provider, { name: "n", orgId: "w", type: "t", operation: "delete", itemId: "i" })).toEqual({ error: "nope" });
    expect(service.seen[1].body).toBe('{"orgId":"w","type":"t","operation":"delete","itemId":"i","name":"n"}');
    expect(signInAddress("a/b", "w")).toBe(`${service.url}/auth/a%2Fb?orgId=w&client=web`);
    setToken("tok en");
    expect(signInAddress("figma", "", "files")).toBe(`${service.url}/auth/figma?orgId=&token=tok+en&service=files&client=web`);
  });
});

describe("account connection", () => {
  afterEach(() => vi.useRealTimers());

  it("opens the sign-in without opener, reloads every 2 s and ends the wait on the first reload after 300 s", async () => {
    vi.useFakeTimers();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const reload = vi.fn(() => Promise.resolve([{ id: "figma", name: "Figma", connected: false }]));
    render(<ConnectAccount entry={{ id: "figma", name: "Figma" }} create={{ method: "oauth" }} worldId="w" onReload={reload} onConnected={() => {}} onCancel={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Connect Figma" }));
    expect(open).toHaveBeenCalledWith(expect.stringMatching(/\/auth\/figma\?orgId=w&client=web$/), "_blank", "noopener,noreferrer");
    expect(screen.getByRole("button", { name: "Waiting for browser…" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("status").textContent).toBe("Complete the sign-in in your browser. We'll detect it automatically.");

    await act(() => vi.advanceTimersByTimeAsync(POLL_EVERY_MS * 3));
    expect(reload).toHaveBeenCalledTimes(3);
    await act(() => vi.advanceTimersByTimeAsync(WAIT_AT_MOST_MS - POLL_EVERY_MS * 3));
    expect(screen.getByRole("button", { name: "Waiting for browser…" })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(POLL_EVERY_MS));
    const again = screen.getByRole("button", { name: "Reopen browser" });
    const calls = reload.mock.calls.length;
    expect(calls).toBe(WAIT_AT_MOST_MS / POLL_EVERY_MS + 1);
    await act(() => vi.advanceTimersByTimeAsync(POLL_EVERY_MS * 5));
    expect(reload).toHaveBeenCalledTimes(calls);

    fireEvent.click(again);
    expect(open).toHaveBeenCalledTimes(2);
    await act(() => vi.advanceTimersByTimeAsync(POLL_EVERY_MS));
    expect(reload).toHaveBeenCalledTimes(calls + 1);
    open.mockRestore();
  });

  it.each([
    ["a provider that was not connected: on the reload that shows it connected", false, 3],
    ["a provider connected already (another account): never by itself", true, null],
  ])("ends the wait for %s", async (_, connectedBefore, endsAfter) => {
    vi.useFakeTimers();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    // Not yet connected, then a failed reload, then connected.
    const answers = [[{ id: "figma", name: "Figma", connected: connectedBefore }], null];
    const later = [{ id: "other", name: "Other", connected: true }, { id: "figma", name: "Figma", connected: true, accounts: 1 }];
    const reload = vi.fn(() => Promise.resolve(answers.length > 0 ? answers.shift()! : later));
    const connected = vi.fn();
    render(<ConnectAccount entry={{ id: "figma", name: "Figma", connected: connectedBefore }} create={{}} worldId="w" onReload={reload} onConnected={connected} onCancel={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Connect Figma" }));
    await act(() => vi.advanceTimersByTimeAsync(POLL_EVERY_MS * 2));
    expect(connected).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(POLL_EVERY_MS * 4));
    if (endsAfter === null) {
      expect(connected).not.toHaveBeenCalled();
      expect(reload).toHaveBeenCalledTimes(6);
    } else {
      expect(connected).toHaveBeenCalledOnce();
      expect(connected).toHaveBeenCalledWith({ id: "figma", name: "Figma", connected: true, accounts: 1 });
      expect(reload).toHaveBeenCalledTimes(endsAfter);
    }
    open.mockRestore();
  });

  it("stops polling when the screen goes away", async () => {
    vi.useFakeTimers();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const reload = vi.fn(() => Promise.resolve(null));
    const { unmount } = render(<ConnectAccount entry={{ id: "figma", name: "Figma" }} create={{}} worldId="w" onReload={reload} onConnected={() => {}} onCancel={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Connect Figma" }));
    await act(() => vi.advanceTimersByTimeAsync(POLL_EVERY_MS));
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(POLL_EVERY_MS * 5));
    expect(reload).toHaveBeenCalledTimes(1);
    open.mockRestore();
  });
});
