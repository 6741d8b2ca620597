// Media devices for component tests: jsdom has no microphone, screen or
// recorder, so these stand in for the web view's own, with the knobs a test
// needs (what is supported, what a recording holds, what is refused).
import { vi } from "vitest";

export class FakeTrack extends EventTarget {
  stopped = false;
  constructor(readonly kind: "audio" | "video") {
    super();
  }
  stop() {
    this.stopped = true;
  }
  // The user stopped sharing through the system's own control.
  end() {
    this.dispatchEvent(new Event("ended"));
  }
}

export class FakeStream {
  constructor(readonly tracks: FakeTrack[] = []) {}
  getTracks() {
    return this.tracks;
  }
  getAudioTracks() {
    return this.tracks.filter((t) => t.kind === "audio");
  }
  getVideoTracks() {
    return this.tracks.filter((t) => t.kind === "video");
  }
}

export class FakeRecorder extends EventTarget {
  static supported = new Set<string>();
  static chunks: Blob[] = [];
  static last: FakeRecorder | null = null;
  static isTypeSupported(type: string) {
    return FakeRecorder.supported.has(type);
  }
  state: "inactive" | "recording" = "inactive";
  timeslice: number | undefined;
  mimeType: string;
  ondataavailable: ((event: { data: Blob }) => void) | null = null;
  constructor(
    readonly stream: FakeStream,
    options?: { mimeType?: string },
  ) {
    super();
    this.mimeType = options?.mimeType ?? "";
    FakeRecorder.last = this;
  }
  start(timeslice?: number) {
    this.state = "recording";
    this.timeslice = timeslice;
  }
  stop() {
    this.state = "inactive";
    queueMicrotask(() => {
      for (const data of FakeRecorder.chunks) this.ondataavailable?.({ data });
      this.dispatchEvent(new Event("stop"));
    });
  }
}

export class FakeAudioContext {
  static last: FakeAudioContext | null = null;
  readonly connected: FakeStream[] = [];
  closed = false;
  readonly output = new FakeStream([new FakeTrack("audio")]);
  constructor() {
    FakeAudioContext.last = this;
  }
  createMediaStreamDestination() {
    return { stream: this.output };
  }
  createMediaStreamSource(stream: FakeStream) {
    return { connect: () => this.connected.push(stream) };
  }
  close() {
    this.closed = true;
    return Promise.resolve();
  }
}

export interface FakeDevices {
  getUserMedia: ReturnType<typeof vi.fn>;
  getDisplayMedia: ReturnType<typeof vi.fn>;
  microphone: FakeStream;
  display: FakeStream;
}

export function installFakeMedia({ supported = ["audio/webm;codecs=opus", "video/webm;codecs=vp9,opus"], chunks = [new Blob(["sound"])] } = {}): FakeDevices {
  FakeRecorder.supported = new Set(supported);
  FakeRecorder.chunks = chunks;
  FakeRecorder.last = null;
  FakeAudioContext.last = null;
  const microphone = new FakeStream([new FakeTrack("audio")]);
  const display = new FakeStream([new FakeTrack("video"), new FakeTrack("audio")]);
  const devices: FakeDevices = {
    microphone,
    display,
    getUserMedia: vi.fn(async () => microphone),
    getDisplayMedia: vi.fn(async () => display),
  };
  vi.stubGlobal("MediaRecorder", FakeRecorder);
  vi.stubGlobal("MediaStream", FakeStream);
  vi.stubGlobal("AudioContext", FakeAudioContext);
  Object.defineProperty(navigator, "mediaDevices", {
    configurable: true,
    value: { getUserMedia: devices.getUserMedia, getDisplayMedia: devices.getDisplayMedia },
  });
  return devices;
}

export function refusal(name: string, message = ""): Error {
  const error = new Error(message);
  error.name = name;
  return error;
}
