import { useCallback, useEffect, useRef, useState } from "react";
import { screenRecordingName } from "./composerFormat";
import { errorText, pickFormat, startTake, stopTracks, type Take } from "./recording";

export type ScreenState = "idle" | "recording" | "saving" | "error";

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

interface Live {
  display: MediaStream;
  microphone: MediaStream | null;
  context: AudioContext | null;
  take: Take;
  timer: ReturnType<typeof setInterval>;
  startedAt: Date;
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
  const live = useRef<Live | null>(null);
  const handOver = useRef(onRecording);
  handOver.current = onRecording;

  const release = useCallback((current: Live | null) => {
    if (!current) return;
    clearInterval(current.timer);
    stopTracks(current.display, current.microphone);
    void current.context?.close().catch(() => undefined);
  }, []);

  const stop = useCallback(async () => {
    const current = live.current;
    if (!current) return;
    live.current = null;
    const recording = await current.take.finish();
    release(current);
    setSeconds(0);
    if (!recording || recording.size === 0) {
      setState("idle");
      return;
    }
    setState("saving");
    try {
      await handOver.current(new File([recording], screenRecordingName(current.startedAt, recording.type), { type: recording.type }));
      setState("idle");
    } catch (failure) {
      setError(errorText(failure, "Could not save recording"));
      setState("error");
    }
  }, [release]);

  const start = useCallback(async () => {
    if (live.current) return;
    setError(null);
    setSeconds(0);
    let display: MediaStream | null = null;
    let microphone: MediaStream | null = null;
    let context: AudioContext | null = null;
    try {
      display = await navigator.mediaDevices.getDisplayMedia({ video: { frameRate: 30 }, audio: true });
      microphone = await navigator.mediaDevices.getUserMedia({ audio: true }).catch(() => null);
      const video = display.getVideoTracks()[0];
      if (!video) throw new Error("No screen video track");
      const mixed = mixAudioTracks([display, microphone]);
      context = mixed.context;
      const stream = new MediaStream(mixed.track ? [video, mixed.track] : [video]);
      const take = startTake(stream, pickFormat(screenRecordingFormats), "video/webm", CHUNK_MS);
      const startedAt = new Date();
      const timer = setInterval(() => setSeconds((Date.now() - startedAt.getTime()) / 1000), TIMER_TICK_MS);
      live.current = { display, microphone, context, take, timer, startedAt };
      // Stopping the share from the system's own control ends the recording too.
      video.addEventListener("ended", () => void stop(), { once: true });
      setState("recording");
    } catch (failure) {
      stopTracks(display, microphone);
      void context?.close().catch(() => undefined);
      if ((failure as { name?: string } | null)?.name === "NotAllowedError") {
        setState("idle");
        return;
      }
      setError(errorText(failure, "Could not start screen recording"));
      setState("error");
    }
  }, [stop]);

  useEffect(
    () => () => {
      const current = live.current;
      live.current = null;
      if (current) {
        current.take.recorder.ondataavailable = null;
        try {
          if (current.take.recorder.state !== "inactive") current.take.recorder.stop();
        } catch {
          // Released below either way.
        }
      }
      release(current);
    },
    [release],
  );

  return { supported, state, error, seconds, start, stop };
}
