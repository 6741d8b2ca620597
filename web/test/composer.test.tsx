import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Composer, type ComposerProps } from "../src/composer/Composer";
import type { ScheduleEdit } from "../src/composer/scheduleEdit";
import { assetDotColor, formatFileSize, formatTimer, screenRecordingName } from "../src/composer/composerFormat";
import { draftKeyFor, fnv1aBase36 } from "../src/host/draftKey";
import { FakeAudioContext, FakeRecorder, installFakeMedia, refusal } from "./fakeMedia";

const AGENTS = {
  agents: [
    { id: "a1", agent_id: "sonnet", display_name: "Sonnet", icon: "sparkles", color: "d97757", cost_tier: "Balanced" },
    { id: "a2", display_name: "Writer", icon: "doc.text" },
    { id: "a3", display_name: "Scout" },
  ],
  recommended: [{ agent_id: "sonnet", label: "Best for most jobs", description: "Plans and writes" }, { agent_id: "ghost" }],
};

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function setup(props: Partial<ComposerProps> = {}) {
  const onSend = vi.fn<ComposerProps["onSend"]>(async () => {});
  const view = render(<Composer sceneId="scn_1" onSend={onSend} fetchAgents={async () => AGENTS} {...props} />);
  const field = () => screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
  const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
  const sendButton = () => screen.getByRole("button", { name: /^(Send|Transcribe and send)$/ });
  return { onSend, view, field, type, sendButton };
}

const file = (name: string, bytes = "1234") => new File([bytes], name, { type: "text/plain" });

function attach(files: File[]) {
  const input = document.querySelectorAll('input[type="file"]')[2] as HTMLInputElement;
  Object.defineProperty(input, "files", { configurable: true, value: files });
  fireEvent.change(input);
}

beforeEach(() => {
  vi.stubGlobal("requestAnimationFrame", (run: FrameRequestCallback) => setTimeout(() => run(0), 0));
});
afterEach(() => vi.unstubAllGlobals());

describe("sending", () => {
  it.each([
    ["Enter", {}, true],
    ["Shift+Enter", { shiftKey: true }, false],
    ["Ctrl+Enter", { ctrlKey: true }, true],
    ["Meta+Shift+Enter", { metaKey: true, shiftKey: true }, true],
    ["Enter while composing", { isComposing: true }, false],
  ])("%s: sends %s", async (_name, keys, sends) => {
    const { onSend, field, type } = setup();
    await screen.findByRole("button", { name: "Agent: Sonnet" });
    type("  ship it  ");
    fireEvent.keyDown(field(), { key: "Enter", ...keys });
    if (sends) await waitFor(() => expect(onSend).toHaveBeenCalledWith({ message: "ship it", file_urls: [], agent_id: "a1" }));
    else expect(onSend).not.toHaveBeenCalled();
  });

  it("sends only uploaded files, keeps sending shut while one uploads, and clears after", async () => {
    const slow = deferred<{ url: string; name: string; size: number }>();
    const onUploadFile = vi.fn(async (f: File) => {
      if (f.name === "bad.txt") throw new Error("Upload failed — network error");
      if (f.name === "slow.txt") return slow.promise;
      return { url: `https://files.test/${f.name}`, name: f.name, size: f.size };
    });
    const { onSend, type, sendButton } = setup({ onUploadFile });
    attach([file("a.txt"), file("bad.txt"), file("slow.txt")]);
    type("report");
    await screen.findByText("Upload failed — network error");
    expect((sendButton() as HTMLButtonElement).disabled).toBe(true);
    await act(async () => slow.resolve({ url: "https://files.test/slow.txt", name: "slow.txt", size: 4 }));
    await waitFor(() => expect((sendButton() as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(sendButton());
    await waitFor(() => expect(onSend).toHaveBeenCalledTimes(1));
    expect(onSend.mock.calls[0]![0].file_urls).toEqual(["https://files.test/a.txt", "https://files.test/slow.txt"]);
    await waitFor(() => expect(screen.queryByRole("list", { name: "Attachments" })).toBeNull());
  });

  it("does not send blank text, even with attachments, and keeps everything when the owner fails", async () => {
    const onSend = vi.fn(async () => {
      throw new Error("scene is read-only");
    });
    const { field, type, sendButton } = setup({ onSend, onUploadFile: async (f) => ({ url: "u", name: f.name, size: f.size }) });
    attach([file("a.txt")]);
    await waitFor(() => expect(screen.queryByRole("progressbar")).toBeNull());
    type("   ");
    expect(sendButton().classList.contains("visible")).toBe(false);
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(onSend).not.toHaveBeenCalled();
    type("go");
    fireEvent.keyDown(field(), { key: "Enter" });
    await waitFor(() => expect(onSend).toHaveBeenCalled());
    expect(field().value).toBe("go");
    expect(screen.getByText("a.txt")).toBeTruthy();
  });
});

describe("attachment chips", () => {
  it("gives each upload's reports to its own chip, even with the same name and size", async () => {
    const reports: ((f: number) => void)[] = [];
    const ends: (() => void)[] = [];
    const onUploadFile = (f: File, onProgress: (fraction: number) => void) => {
      reports.push(onProgress);
      return new Promise<{ url: string; name: string; size: number }>((resolve) => ends.push(() => resolve({ url: `u${ends.length}`, name: f.name, size: f.size })));
    };
    setup({ onUploadFile });
    attach([file("same.txt"), file("same.txt")]);
    const bars = () => screen.getAllByRole("progressbar").map((b) => [b.textContent, b.getAttribute("aria-valuenow")]);
    expect(bars()).toEqual([["…", null], ["…", null]]);
    act(() => reports[1]!(0.4));
    expect(bars()).toEqual([["…", null], ["40%", "40"]]);

    // The first chip goes while it uploads; its late result changes nothing.
    fireEvent.click(screen.getAllByRole("button", { name: "Remove attachment" })[0]!);
    act(() => reports[0]!(0.9));
    await act(async () => ends[0]!());
    expect(bars()).toEqual([["40%", "40"]]);
  });
});

describe("drafts", () => {
  beforeEach(() => localStorage.setItem("quenro.token", "tok"));

  it("are kept per account and server under the composer's prefix", () => {
    localStorage.setItem("quenro.server", "http://a.test");
    expect(draftKeyFor("scene:s1:new-job")).toBe(`desktop:${fnv1aBase36("http://a.test|tok")}:scene:s1:new-job`);
    expect(draftKeyFor("")).toBeUndefined();
    expect(fnv1aBase36("")).toBe((2166136261).toString(36));
    expect(fnv1aBase36("a")).toBe((0xe40c292c).toString(36));

    const { type } = setup({ draftKey: "k1" });
    type("half a thought");
    expect(localStorage.getItem("quenro.composer.draft.k1")).toBe("half a thought");
    type("");
    expect(localStorage.getItem("quenro.composer.draft.k1")).toBeNull();
  });

  it.each([
    ["a stored draft replaces the text", { k2: "older words" }, false, "older words", { k1: "typed", k2: "older words" }],
    ["carry-over moves the text to the new key", {}, true, "typed", { k1: null, k2: "typed" }],
    ["without carry-over the text goes", {}, false, "", { k1: "typed", k2: null }],
  ])("on a key change %s", (_name, stored, preserve, shown, after) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(`quenro.composer.draft.${key}`, value);
    const { view, type, field } = setup({ draftKey: "k1", preserveDraftOnKeyChange: preserve });
    type("typed");
    view.rerender(<Composer sceneId="scn_1" onSend={async () => {}} draftKey="k2" preserveDraftOnKeyChange={preserve} />);
    expect(field().value).toBe(shown);
    for (const [key, value] of Object.entries(after)) expect(localStorage.getItem(`quenro.composer.draft.${key}`)).toBe(value);
  });

  it("go once sent, so the place opens empty", async () => {
    const { type, field, view } = setup({ draftKey: "k1" });
    type("send me");
    fireEvent.keyDown(field(), { key: "Enter" });
    await waitFor(() => expect(field().value).toBe(""));
    expect(localStorage.getItem("quenro.composer.draft.k1")).toBeNull();
    view.unmount();
    setup({ draftKey: "k1" });
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("");
  });
});

describe("agent choice", () => {
  it.each([
    ["the scene's default when listed", "a2", { ...AGENTS, defaultAgentId: "a3" }, "a3"],
    ["the stored pick when listed", "a2", AGENTS, "a2"],
    ["the first agent when the stored one is not listed", "gone", { ...AGENTS, defaultAgentId: "gone-too" }, "a1"],
  ])("picks %s", async (_name, stored, answer, expected) => {
    localStorage.setItem("quenro.composer.agentId", stored);
    const { onSend, type, field } = setup({ fetchAgents: async () => answer });
    await waitFor(() => expect((screen.getByRole("button", { name: /^Agent:/ }) as HTMLButtonElement).disabled).toBe(false));
    type("x");
    fireEvent.keyDown(field(), { key: "Enter" });
    await waitFor(() => expect(onSend.mock.calls[0]![0].agent_id).toBe(expected));
  });

  it("sends no stored id before the list is answered, and a failed list leaves Auto", async () => {
    localStorage.setItem("quenro.composer.agentId", "a2");
    const never = new Promise<unknown>(() => {});
    const { onSend, type, field } = setup({ fetchAgents: () => never });
    expect((screen.getByRole("button", { name: "Agent: Auto" }) as HTMLButtonElement).disabled).toBe(true);
    type("x");
    fireEvent.keyDown(field(), { key: "Enter" });
    await waitFor(() => expect(onSend).toHaveBeenCalledWith({ message: "x", file_urls: [] }));
  });

  it("lists recommended slots first, stores a pick, and drops slots of unknown agents", async () => {
    setup();
    fireEvent.click(await screen.findByRole("button", { name: "Agent: Sonnet" }));
    const groups = screen.getAllByRole("group").map((g) => [g.getAttribute("aria-label"), Array.from(g.querySelectorAll(".model-menu-label")).map((n) => n.textContent)]);
    expect(groups).toEqual([
      ["Recommended", ["Best for most jobs"]],
      ["More models", ["Writer", "Scout"]],
    ]);
    fireEvent.click(screen.getByRole("menuitemradio", { name: /Scout/ }));
    expect(localStorage.getItem("quenro.composer.agentId")).toBe("a3");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.getByRole("button", { name: "Agent: Scout" })).toBeTruthy();
  });
});

describe("schedule edit", () => {
  const edit = (jobId: string, prompt: string): ScheduleEdit => ({ jobId, title: `Schedule ${jobId}`, prompt, schedule: { cron: "0 9 * * 1" } });

  it("sets the text aside once and brings it back after switching edits", async () => {
    const onSaveSchedule = vi.fn(async () => {});
    const { view, type, field } = setup({ draftKey: "k1", onSaveSchedule });
    type("my own words");
    const rerender = (e: ScheduleEdit | null) =>
      view.rerender(<Composer sceneId="scn_1" onSend={async () => {}} draftKey="k1" editingSchedule={e} onSaveSchedule={onSaveSchedule} />);
    rerender(edit("sub_1", "Daily digest"));
    expect(field().value).toBe("Daily digest");
    expect(screen.getByText("Schedule sub_1")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Mon" }).classList.contains("set")).toBe(true);
    rerender(edit("sub_2", "Weekly report"));
    type("Weekly report, shorter");
    fireEvent.keyDown(field(), { key: "Enter" });
    await waitFor(() => expect(onSaveSchedule).toHaveBeenCalledWith("sub_2", "Weekly report, shorter", { cron: "0 9 * * 1" }));
    expect(localStorage.getItem("quenro.composer.draft.k1")).toBe("my own words");
    rerender(null);
    expect(field().value).toBe("my own words");
  });
});

describe("voice input", () => {
  it("records, transcribes into the text and focuses the field", async () => {
    const devices = installFakeMedia();
    const transcribe = vi.fn(async () => "and then some");
    const { type, field } = setup({ transcribe });
    type("first part  ");
    fireEvent.click(screen.getByRole("button", { name: "Voice input" }));
    await screen.findByRole("button", { name: "Tap to transcribe (Esc to cancel)" });
    expect(field().placeholder).toBe("Listening…");
    expect(FakeRecorder.last!.mimeType).toBe("audio/webm;codecs=opus");
    fireEvent.click(screen.getByRole("button", { name: "Tap to transcribe (Esc to cancel)" }));
    await waitFor(() => expect(field().value).toBe("first part and then some"));
    expect((transcribe.mock.calls[0] as unknown as [Blob])[0].type).toBe("audio/webm;codecs=opus");
    expect(devices.microphone.tracks.every((t) => t.stopped)).toBe(true);
    await waitFor(() => expect(document.activeElement).toBe(field()));
  });

  it("sends the whole text when the send button stops the recording", async () => {
    installFakeMedia();
    const { onSend, type } = setup({ transcribe: async () => "please" });
    type("summarise this");
    fireEvent.click(screen.getByRole("button", { name: "Voice input" }));
    fireEvent.click(await screen.findByRole("button", { name: "Transcribe and send" }));
    await waitFor(() => expect(onSend).toHaveBeenCalledWith(expect.objectContaining({ message: "summarise this please" })));
  });

  it.each([
    ["Escape discards the recording", [new Blob(["s"])], "escape"],
    ["a recording without sound asks nothing", [], "stop"],
  ])("%s", async (_name, chunks, how) => {
    installFakeMedia({ chunks });
    const transcribe = vi.fn(async () => "never");
    const { field } = setup({ transcribe });
    fireEvent.click(screen.getByRole("button", { name: "Voice input" }));
    const stop = await screen.findByRole("button", { name: "Tap to transcribe (Esc to cancel)" });
    if (how === "escape") fireEvent.keyDown(window, { key: "Escape" });
    else fireEvent.click(stop);
    await screen.findByRole("button", { name: "Voice input" });
    expect(transcribe).not.toHaveBeenCalled();
    expect(field().value).toBe("");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows failures and starts afresh after one", async () => {
    const devices = installFakeMedia();
    devices.getUserMedia.mockRejectedValueOnce(refusal("NotAllowedError"));
    const transcribe = vi.fn().mockRejectedValueOnce(new Error("audio too short")).mockResolvedValue("");
    const { field } = setup({ transcribe });
    fireEvent.click(screen.getByRole("button", { name: "Voice input" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Could not access microphone");
    fireEvent.click(screen.getByRole("button", { name: "Voice input" }));
    fireEvent.click(await screen.findByRole("button", { name: "Tap to transcribe (Esc to cancel)" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("audio too short"));
    fireEvent.click(screen.getByRole("button", { name: "Voice input" }));
    fireEvent.click(await screen.findByRole("button", { name: "Tap to transcribe (Esc to cancel)" }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(field().value).toBe("");
  });

  it.each([
    ["offers no media capture", null, "Could not access microphone"],
    ["finds no microphone, in WebKit's words", refusal("OverconstrainedError", "Invalid constraint"), "Could not access microphone"],
    ["finds no microphone", refusal("NotFoundError", "Requested device not found"), "Could not access microphone"],
    ["is refused, in the engine's words", refusal("NotAllowedError", "Permission denied"), "Could not access microphone"],
  ])("shows a clear line where the web view %s", async (_name, failure, shown) => {
    if (failure) installFakeMedia().getUserMedia.mockRejectedValueOnce(failure);
    else Object.defineProperty(navigator, "mediaDevices", { configurable: true, value: undefined });
    setup({ transcribe: async () => "never" });
    fireEvent.click(screen.getByRole("button", { name: "Voice input" }));
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
    expect((screen.getByRole("button", { name: "Voice input" }) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("screen recording", () => {
  const stageSpy = () => vi.fn(async (f: File) => ({ url: `https://files.test/${f.name}`, name: f.name, size: f.size }));

  it("mixes display and microphone sound, and stages the file when sharing ends from the system", async () => {
    const devices = installFakeMedia();
    const onUploadFile = stageSpy();
    setup({ onUploadFile });
    fireEvent.click(screen.getByRole("button", { name: "Record screen + voice" }));
    await screen.findByRole("button", { name: "Stop recording" });
    expect(devices.getDisplayMedia).toHaveBeenCalledWith({ video: { frameRate: 30 }, audio: true });
    expect(FakeAudioContext.last!.connected).toEqual([devices.display, devices.microphone]);
    expect(FakeRecorder.last!.timeslice).toBe(5000);
    expect(FakeRecorder.last!.stream.getAudioTracks()).toEqual(FakeAudioContext.last!.output.getAudioTracks());
    act(() => (devices.display.getVideoTracks()[0] as unknown as { end(): void }).end());
    await waitFor(() => expect(onUploadFile).toHaveBeenCalledTimes(1));
    const staged = onUploadFile.mock.calls[0]![0];
    expect(staged.name).toMatch(/^screen-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}\.webm$/);
    expect(staged.type).toBe("video/webm;codecs=vp9,opus");
    expect(devices.display.tracks.every((t) => t.stopped) && FakeAudioContext.last!.closed).toBe(true);
    await screen.findByRole("button", { name: "Record screen + voice" });
  });

  it.each([
    ["a refusal shows nothing", refusal("NotAllowedError", "Permission denied"), null],
    ["another failure shows our words, not the engine's", refusal("NotReadableError", "Screen busy"), "Could not start screen recording"],
    ["a failure without words", refusal("AbortError"), "Could not start screen recording"],
    ["a stream without video", "no-video", "No screen video track"],
  ])("%s", async (_name, failure, shown) => {
    const devices = installFakeMedia();
    if (failure === "no-video") devices.display.tracks.splice(0, 1);
    else devices.getDisplayMedia.mockRejectedValueOnce(failure);
    setup();
    fireEvent.click(screen.getByRole("button", { name: "Record screen + voice" }));
    await waitFor(() => expect(devices.getDisplayMedia).toHaveBeenCalled());
    await act(async () => {});
    expect(screen.queryByRole("alert")?.textContent ?? null).toBe(shown);
    expect(devices.display.tracks.every((t) => t.stopped)).toBe(failure === "no-video");
  });

  // WebKit with a media pipeline that can encode nothing: the devices are
  // granted and the recorder refuses, in words the user must not see.
  it.each([
    ["Voice input", "Could not access microphone"],
    ["Record screen + voice", "Could not start screen recording"],
  ])("%s on an engine that cannot record says so in our words and stops every track", async (name, shown) => {
    const devices = installFakeMedia({ supported: [] });
    vi.stubGlobal(
      "MediaRecorder",
      class {
        static isTypeSupported = () => false;
        constructor() {
          throw refusal("NotSupportedError", "The MediaRecorder is unsupported on this platform");
        }
      },
    );
    setup({ transcribe: async () => "never" });
    fireEvent.click(screen.getByRole("button", { name }));
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
    const handed = name === "Voice input" ? [devices.microphone] : [devices.display, devices.microphone];
    expect(handed.flatMap((s) => s.tracks).every((t) => t.stopped)).toBe(true);
  });

  it("is not offered without display capture", () => {
    setup();
    expect(screen.queryByRole("button", { name: "Record screen + voice" })).toBeNull();
  });
});

describe("selection bar", () => {
  const selection = [
    { asset_id: "ast_road", name: "A" },
    { asset_id: "ast_budget", anchor: "row-3", name: "B" },
    { asset_id: "ast_road", anchor: "milestone-2", name: "C" },
    { asset_id: "ast_gone", name: "D" },
  ];
  const assetById = { ast_road: { name: "Roadmap", color: "0a84ff" }, ast_budget: { name: "Budget", type: "google/sheet" } };

  it("counts the entries and shows one chip per asset in order of first appearance", () => {
    const onClearSelection = vi.fn();
    const { view } = setup({ selection, assetById, onClearSelection });
    const bar = view.container.querySelector(".composer-selection")!;
    expect(bar.querySelector(".composer-selection-label")!.textContent).toBe("4 selected");
    const chips = [...bar.querySelectorAll(".composer-selection-chip")];
    expect(chips.map((c) => c.textContent)).toEqual(["Roadmap×2", "Budget", "ast_gone"]);
    expect(chips.map((c) => c.querySelector(".composer-selection-count")?.textContent ?? null)).toEqual(["×2", null, null]);
    expect(chips.map((c) => (c.querySelector(".composer-selection-dot") as HTMLElement).style.background)).toEqual(
      ["#0a84ff", assetDotColor(assetById.ast_budget, "ast_budget"), assetDotColor(undefined, "ast_gone")].map(asStyled),
    );
    fireEvent.click(screen.getByRole("button", { name: "Clear selection" }));
    expect(onClearSelection).toHaveBeenCalledTimes(1);
  });

  it("has no Clear without its handler, and no bar without a selection", () => {
    const { view } = setup({ selection, assetById });
    expect(view.container.querySelector(".composer-selection")).not.toBeNull();
    expect(screen.queryByRole("button", { name: "Clear selection" })).toBeNull();
    view.rerender(<Composer sceneId="scn_1" onSend={async () => {}} selection={[]} assetById={assetById} />);
    expect(view.container.querySelector(".composer-selection")).toBeNull();
  });
});

// A colour as the page's style reads it back.
function asStyled(color: string): string {
  const probe = document.createElement("i");
  probe.style.background = color;
  return probe.style.background;
}

describe("composer texts", () => {
  it.each([
    [formatTimer(7), "0:07"],
    [formatTimer(765.9), "12:45"],
    [formatFileSize(1023), "1023 B"],
    [formatFileSize(1536), "1.5 KB"],
    [formatFileSize(5 * 1024 * 1024), "5.0 MB"],
    [formatFileSize(3 * 1024 ** 3), "3.0 GB"],
    [screenRecordingName(new Date("2026-12-14T18:20:05.123Z"), "video/webm"), "screen-2026-12-14T18-20-05-123.webm"],
    [screenRecordingName(new Date("2026-12-14T18:20:05.123Z"), "video/mp4;codecs=avc1"), "screen-2026-12-14T18-20-05-123.mp4"],
    [assetDotColor({ color: "abc" }, "x"), "#abc"],
    [assetDotColor({ color: "#12345678" }, "x"), "#12345678"],
    // A name of one character hashes to its code: "a" is 97, 97 mod 9 is 7.
    [assetDotColor({ color: "red", name: "a" }, "x"), "#ff375f"],
    [assetDotColor(undefined, "b"), "#5e5ce6"],
    [assetDotColor({ type: "quenro/note" }, "x"), assetDotColor({ name: "quenro/note" }, "y")],
  ])("%s", (actual, expected) => {
    expect(actual).toBe(expected);
  });
});
