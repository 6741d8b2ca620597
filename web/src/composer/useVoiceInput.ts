import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, microphone, pickFormat, startFailureText, startTake, stopTracks } from "./recording";
import { useRecordingSession, type RecordingSession } from "./recordingSession";

export type VoiceState = "idle" | "starting" | "recording" | "transcribing" | "error";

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

interface Session extends RecordingSession {
  stream?: MediaStream;
  timer?: ReturnType<typeof setInterval>;
}

function release(session: Session): void {
  clearInterval(session.timer);
  stopTracks(session.stream);
}

export function useVoiceInput({ transcribe, onTranscript }: VoiceOptions): VoiceInput {
  const [state, setState] = useState<VoiceState>("idle");
  const [error, setError] = useState<string | null>(null);
  const [seconds, setSeconds] = useState(0);
  const { session, finish, discard } = useRecordingSession(release);
  const latest = useRef({ transcribe, onTranscript });
  latest.current = { transcribe, onTranscript };

  const start = useCallback(async () => {
    if (session.current) return;
    const mine: Session = { phase: "starting" };
    session.current = mine;
    setError(null);
    setSeconds(0);
    setState("starting");
    try {
      mine.stream = await microphone();
      if (session.current !== mine) {
        release(mine);
        return;
      }
      mine.take = startTake(mine.stream, pickFormat(VOICE_FORMATS), "audio/webm");
      const began = Date.now();
      mine.timer = setInterval(() => setSeconds((Date.now() - began) / 1000), TIMER_TICK_MS);
      mine.phase = "recording";
      setState("recording");
    } catch (failure) {
      release(mine);
      if (session.current !== mine) return;
      session.current = null;
      setError(startFailureText(failure, "Could not access microphone"));
      setState("error");
    }
  }, [session]);

  const stop = useCallback(async (thenSend = false) => {
    // A second press while the first is being finished finds nothing to end.
    const finished = await finish();
    if (!finished) return;
    const { recording } = finished;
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
  }, [finish]);

  // Escape anywhere throws the recording away.
  useEffect(() => {
    if (state !== "recording") return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || session.current?.phase !== "recording") return;
      event.preventDefault();
      discard();
      setSeconds(0);
      setState("idle");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [state, session, discard]);

  return { state, error, seconds, start, stop };
}
