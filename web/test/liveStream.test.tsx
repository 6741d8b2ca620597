import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useSceneLiveStream } from "../src/api/liveStream";
import { setServerUrl, setToken } from "../src/api/session";
import type { SyncRecord } from "../src/api/sync";

// The web view's event-stream facility, recorded: which streams are open and
// to where, and a way to deliver a message.
class RecordedEventSource {
  static open: RecordedEventSource[] = [];
  onmessage: ((event: MessageEvent<string>) => void) | null = null;
  constructor(readonly url: string) {
    RecordedEventSource.open.push(this);
  }
  close(): void {
    RecordedEventSource.open = RecordedEventSource.open.filter((s) => s !== this);
  }
  deliver(data: string): void {
    this.onmessage?.(new MessageEvent("message", { data }));
  }
}

let visibility: DocumentVisibilityState = "visible";

function setVisibility(state: DocumentVisibilityState): void {
  visibility = state;
  act(() => void document.dispatchEvent(new Event("visibilitychange")));
}

beforeEach(() => {
  RecordedEventSource.open = [];
  visibility = "visible";
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
  (globalThis as { EventSource?: unknown }).EventSource = RecordedEventSource;
  setServerUrl("http://service.test");
  setToken("t k");
});
afterEach(() => {
  delete (globalThis as { EventSource?: unknown }).EventSource;
  delete (document as { visibilityState?: unknown }).visibilityState;
});

function Follower(props: { sceneId: string | null; head: string | null; enabled?: boolean; got: SyncRecord[] }) {
  useSceneLiveStream(props.sceneId, props.head, (r) => props.got.push(r), props.enabled);
  return null;
}

describe("useSceneLiveStream", () => {
  it("opens with the token and head, hands on version 1 records only", () => {
    const got: SyncRecord[] = [];
    render(<Follower sceneId="scn 1" head="h1" got={got} />);
    expect(RecordedEventSource.open.map((s) => s.url)).toEqual([
      "http://service.test/api/scenes/scn%201/fetch/stream?token=t+k&since=h1",
    ]);
    const [stream] = RecordedEventSource.open;
    stream.deliver('{"v":1,"kind":"changes","head":"h2","assets":{"changed":[],"removed":[]}}');
    stream.deliver('{"v":2,"kind":"changes","head":"h3"}');
    stream.deliver("not json");
    expect(got.map((r) => r.head)).toEqual(["h2"]);
  });

  it("closes while hidden and reopens with the head of that moment, not on a head change alone", () => {
    const got: SyncRecord[] = [];
    const { rerender } = render(<Follower sceneId="s" head="h1" got={got} />);
    rerender(<Follower sceneId="s" head="h2" got={got} />);
    expect(RecordedEventSource.open).toHaveLength(1);
    setVisibility("hidden");
    expect(RecordedEventSource.open).toHaveLength(0);
    rerender(<Follower sceneId="s" head="h3" got={got} />);
    setVisibility("visible");
    expect(RecordedEventSource.open.map((s) => new URL(s.url).searchParams.get("since"))).toEqual(["h3"]);
  });

  it.each([
    ["without a scene", { sceneId: null }],
    ["when turned off", { enabled: false }],
    ["without a token", { token: false }],
  ])("stays closed %s", (_label, setup: { sceneId?: null; enabled?: boolean; token?: boolean }) => {
    if (setup.token === false) localStorage.removeItem("quenro.token");
    render(<Follower sceneId={setup.sceneId === null ? null : "s"} head={null} enabled={setup.enabled} got={[]} />);
    expect(RecordedEventSource.open).toHaveLength(0);
  });

  it("leaves out since when no head is known", () => {
    render(<Follower sceneId="s" head="" got={[]} />);
    expect(new URL(RecordedEventSource.open[0].url).searchParams.has("since")).toBe(false);
  });
});
