import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, pickFormat, startTake, stopTracks, type Take } from "./recording";

export type VoiceState = "idle" | "recording" | "transcribing" | "error";

const VOICE_FORMATS = ["audio/webm;codecs=opus", "audio/webm"] as const;
const TIMER_TICK_MS = 100;

export interface VoiceInput {
  state: VoiceState;
  error: string | null;
  seconds: number;
  start: () => Promise<void>;
  // Stops and transcribes; `thenSend` says the send button asked for it.
  stop: (thenSend?: boolean) => Promise<void>;
}

interface VoiceOptions {
  transcribe: ((recording: Blob) => Promise<string>) | undefined;
  onTranscript: (transcript: string, thenSend: boolean) => void;
}

export function useVoiceInput({ transcribe, onTranscript }: VoiceOptions): VoiceInput {
  const [state, setState] = useState<VoiceState>("idle");
  const [error, setError] = useState<string | null>(null);
  const [seconds, setSeconds] = useState(0);
  const live = useRef<{ stream: MediaStream; take: Take; timer: ReturnType<typeof setInterval> } | null>(null);
  const latest = useRef({ transcribe, onTranscript });
  latest.current = { transcribe, onTranscript };

  const release = useCallback(() => {
    const current = live.current;
    live.current = null;
    if (!current) return;
    clearInterval(current.timer);
    stopTracks(current.stream);
  }, []);

  const start = useCallback(async () => {
    if (live.current) return;
    setError(null);
    setSeconds(0);
    let stream: MediaStream;
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    } catch (failure) {
      setError(errorText(failure, "Could not access microphone"));
      setState("error");
      return;
    }
    try {
      const take = startTake(stream, pickFormat(VOICE_FORMATS), "audio/webm");
      const began = Date.now();
      const timer = setInterval(() => setSeconds((Date.now() - began) / 1000), TIMER_TICK_MS);
      live.current = { stream, take, timer };
      setState("recording");
    } catch (failure) {
      stopTracks(stream);
      setError(errorText(failure, "Could not access microphone"));
      setState("error");
    }
  }, []);

  const stop = useCallback(
    async (thenSend = false) => {
      const current = live.current;
      if (!current) return;
      const recording = await current.take.finish();
      release();
      if (!recording || recording.size === 0) {
        setSeconds(0);
        setState("idle");
        return;
      }
      setState("transcribing");
      try {
        if (!latest.current.transcribe) throw new Error("Transcription failed");
        const transcript = (await latest.current.transcribe(recording)).trim();
        setState("idle");
        if (transcript !== "") latest.current.onTranscript(transcript, thenSend);
      } catch (failure) {
        setError(errorText(failure, "Transcription failed"));
        setState("error");
      } finally {
        setSeconds(0);
      }
    },
    [release],
  );

  // Escape anywhere throws the recording away.
  useEffect(() => {
    if (state !== "recording") return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || !live.current) return;
      event.preventDefault();
      const current = live.current;
      current.take.recorder.ondataavailable = null;
      try {
        if (current.take.recorder.state !== "inactive") current.take.recorder.stop();
      } catch {
        // Released below either way.
      }
      release();
      setSeconds(0);
      setState("idle");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [state, release]);

  useEffect(() => release, [release]);

  return { state, error, seconds, start, stop };
}
