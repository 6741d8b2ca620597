import { useCallback, useRef, useState } from "react";
import { screenRecordingName } from "./composerFormat";
import { errorText, microphone, pickFormat, startFailureText, startTake, stopTracks } from "./recording";
import { useRecordingSession, type RecordingSession } from "./recordingSession";

export type ScreenState = "idle" | "starting" | "recording" | "saving" | "error";

export const screenRecordingFormats = ["video/webm;codecs=vp9,opus", "video/webm;codecs=vp8,opus", "video/webm", "video/mp4"] as const;
const CHUNK_MS = 5000;
const TIMER_TICK_MS = 250;

export function screenRecordingSupported(): boolean {
  return typeof navigator !== "undefined" && typeof navigator.mediaDevices?.getDisplayMedia === "function" && typeof MediaRecorder !== "undefined";
}

// The display's and the microphone's sound in one track, or none when
// neither carries sound.
export function mixAudioTracks(streams: (MediaStream | null)[]): { track: MediaStreamTrack | null; context: AudioContext | null } {
  const withAudio = streams.filter((s): s is MediaStream => !!s && s.getAudioTracks().length > 0);
  if (withAudio.length === 0) return { track: null, context: null };
  const context = new AudioContext();
  const destination = context.createMediaStreamDestination();
  for (const stream of withAudio) context.createMediaStreamSource(stream).connect(destination);
  return { track: destination.stream.getAudioTracks()[0] ?? null, context };
}

interface Session extends RecordingSession {
  display?: MediaStream;
  microphone?: MediaStream | null;
  recorded?: MediaStream;
  context?: AudioContext | null;
  timer?: ReturnType<typeof setInterval>;
  startedAt?: Date;
}

function release(session: Session): void {
  clearInterval(session.timer);
  // The recorded stream also holds the mixer's track, which no device owns.
  stopTracks(session.display, session.microphone, session.recorded);
  void session.context?.close().catch(() => undefined);
  session.context = null;
}

export interface ScreenRecorder {
  supported: boolean;
  state: ScreenState;
  error: string | null;
  seconds: number;
  start: () => Promise<void>;
  stop: () => Promise<void>;
}

// `onRecording` stages the finished file and settles when its upload has ended.
export function useScreenRecorder(onRecording: (file: File) => Promise<void>): ScreenRecorder {
  const [supported] = useState(screenRecordingSupported);
  const [state, setState] = useState<ScreenState>("idle");
  const [error, setError] = useState<string | null>(null);
  const [seconds, setSeconds] = useState(0);
  const { session, finish } = useRecordingSession(release);
  const handOver = useRef(onRecording);
  handOver.current = onRecording;

  const stop = useCallback(async () => {
    const finished = await finish();
    if (!finished) return;
    const { mine, recording } = finished;
    setSeconds(0);
    if (!recording || recording.size === 0) {
      setState("idle");
      return;
    }
    setState("saving");
    try {
      await handOver.current(new File([recording], screenRecordingName(mine.startedAt!, recording.type), { type: recording.type }));
      setState("idle");
    } catch (failure) {
      setError(errorText(failure, "Could not save recording"));
      setState("error");
    }
  }, [finish]);

  const start = useCallback(async () => {
    if (session.current) return;
    const mine: Session = { phase: "starting" };
    session.current = mine;
    setError(null);
    setSeconds(0);
    setState("starting");
    try {
      mine.display = await navigator.mediaDevices.getDisplayMedia({ video: { frameRate: 30 }, audio: true });
      if (session.current !== mine) return release(mine);
      mine.microphone = await microphone().catch(() => null);
      if (session.current !== mine) return release(mine);
      const video = mine.display.getVideoTracks()[0];
      if (!video) throw new Error("No screen video track");
      const mixed = mixAudioTracks([mine.display, mine.microphone]);
      mine.context = mixed.context;
      mine.recorded = new MediaStream(mixed.track ? [video, mixed.track] : [video]);
      mine.take = startTake(mine.recorded, pickFormat(screenRecordingFormats), "video/webm", CHUNK_MS);
      const startedAt = new Date();
      mine.startedAt = startedAt;
      mine.timer = setInterval(() => setSeconds((Date.now() - startedAt.getTime()) / 1000), TIMER_TICK_MS);
      mine.phase = "recording";
      // Stopping the share from the system's own control ends the recording too.
      video.addEventListener("ended", () => void stop(), { once: true });
      setState("recording");
    } catch (failure) {
      release(mine);
      if (session.current !== mine) return;
      session.current = null;
      if ((failure as { name?: string } | null)?.name === "NotAllowedError") {
        setState("idle");
        return;
      }
      setError(startFailureText(failure, "Could not start screen recording"));
      setState("error");
    }
  }, [session, stop]);

  return { supported, state, error, seconds, start, stop };
}
