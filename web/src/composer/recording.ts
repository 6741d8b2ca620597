// What both recorders share: a format chosen by support test, chunks kept as
// they come, and one promise for the whole recording when it stops.

export function pickFormat(candidates: readonly string[]): string | undefined {
  if (typeof MediaRecorder === "undefined" || typeof MediaRecorder.isTypeSupported !== "function") return undefined;
  return candidates.find((type) => MediaRecorder.isTypeSupported(type));
}

export interface Take {
  recorder: MediaRecorder;
  // The whole recording once stopped; null when nothing was recorded or the
  // recorder would not stop.
  finish: () => Promise<Blob | null>;
}

export function startTake(stream: MediaStream, format: string | undefined, fallbackType: string, timeslice?: number): Take {
  const recorder = format ? new MediaRecorder(stream, { mimeType: format }) : new MediaRecorder(stream);
  const chunks: Blob[] = [];
  recorder.ondataavailable = (event) => {
    if (event.data && event.data.size > 0) chunks.push(event.data);
  };
  const stopped = new Promise<void>((resolve) => recorder.addEventListener("stop", () => resolve(), { once: true }));
  if (timeslice === undefined) recorder.start();
  else recorder.start(timeslice);
  return {
    recorder,
    finish: async () => {
      try {
        if (recorder.state !== "inactive") recorder.stop();
        await stopped;
      } catch {
        return null;
      }
      if (chunks.length === 0) return null;
      return new Blob(chunks, { type: format ?? fallbackType });
    },
  };
}

// Failures that mean "there is no microphone here", which engines word in
// their own terms (WebKit says "Invalid constraint" when it has no device).
const NO_DEVICE = new Set(["NotFoundError", "OverconstrainedError"]);

// The microphone's stream. A web view without media capture (no
// `mediaDevices` at all, as outside a secure page) or without a microphone
// fails with no words of its own, so the caller's own text says what went
// wrong rather than a script error or the engine's jargon.
export async function microphone(): Promise<MediaStream> {
  const devices = typeof navigator === "undefined" ? undefined : navigator.mediaDevices;
  if (typeof devices?.getUserMedia !== "function") throw new Error();
  try {
    return await devices.getUserMedia({ audio: true });
  } catch (failure) {
    throw NO_DEVICE.has((failure as { name?: unknown } | null)?.name as string) ? new Error() : failure;
  }
}

// Stops a recorder whose recording is thrown away: no chunk is kept.
export function dropTake(take: Take | undefined): void {
  if (!take) return;
  take.recorder.ondataavailable = null;
  try {
    if (take.recorder.state !== "inactive") take.recorder.stop();
  } catch {
    // Its tracks are stopped by the caller either way.
  }
}

export function stopTracks(...streams: (MediaStream | null | undefined)[]): void {
  for (const stream of streams) stream?.getTracks().forEach((track) => track.stop());
}

export function errorText(error: unknown, fallback: string): string {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === "string" && message !== "" ? message : fallback;
}

// Starting a recording fails in the engine's words when a device or the
// recorder fails (WebKit's "Invalid constraint" or "The MediaRecorder is
// unsupported on this platform"), which tell the user nothing; those come
// with a DOM error name, so only a failure in our own words, a plain Error,
// is shown as it is.
export function startFailureText(error: unknown, fallback: string): string {
  const name = (error as { name?: unknown } | null)?.name;
  return name === undefined || name === "Error" ? errorText(error, fallback) : fallback;
}
