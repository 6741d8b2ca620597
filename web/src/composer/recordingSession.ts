import { useCallback, useEffect, useRef } from "react";
import { dropTake, type Take } from "./recording";

// One recording at a time, from the press that asks for a device to the
// moment the recording is in hand. Whoever replaces or clears the session
// owns its release; a start or stop still awaiting finds out that it lost
// its session by comparing, and lets go of what it got.
export interface RecordingSession {
  phase: "starting" | "recording" | "finishing";
  take?: Take;
}

// `release` stops the session's tracks and timers; it must be stable and
// may be called more than once.
export function useRecordingSession<S extends RecordingSession>(release: (session: S) => void) {
  const session = useRef<S | null>(null);

  // Ends the recording under way once, however often it is asked: the
  // session and its recording, or null when no recording was under way or
  // the session was ended while it finished.
  const finish = useCallback(async (): Promise<{ mine: S; recording: Blob | null } | null> => {
    const mine = session.current;
    if (!mine || mine.phase !== "recording") return null;
    mine.phase = "finishing";
    const recording = await mine.take!.finish();
    release(mine);
    if (session.current !== mine) return null;
    session.current = null;
    return { mine, recording };
  }, [release]);

  // Throws the session away: the recording is dropped, everything released.
  const discard = useCallback(() => {
    const mine = session.current;
    session.current = null;
    if (!mine) return;
    dropTake(mine.take);
    release(mine);
  }, [release]);

  useEffect(() => discard, [discard]);

  return { session, finish, discard };
}
