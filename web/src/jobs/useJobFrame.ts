import { useCallback, useEffect, useRef, useState } from "react";
import {
  FRAME_SCROLL_TO_BOTTOM,
  SCROLL_REQUEST_DELAYS_MS,
  hasContent,
  readFrameMessage,
  sendMessage,
  type Outgoing,
} from "./frameMessages";
import { frameOrigin, jobFramePage, jobFrameUrl } from "./jobFrameUrl";

export interface PendingJob {
  message: string;
  file_urls: string[];
  agent_id?: string;
  anchors?: unknown[];
}

export interface FrameState {
  address: string;
  // A new number means a new frame document.
  sequence: number;
  jobId: string | null;
  pending: PendingJob | null;
}

// How long a message from the sheet's composer waits for the page to say it
// is ready before the send fails and the text stays in the composer.
export const DELIVERY_TIMEOUT_MS = 15_000;

interface Waiter {
  sequence: number;
  post: () => void;
  fail: (error: Error) => void;
  timer: ReturnType<typeof setTimeout>;
}

interface Flags {
  sequence: number;
  loaded: boolean;
  ready: boolean;
  sent: boolean;
}

export function fitsFrame(frame: FrameState | null, jobId: string | null, pending: PendingJob | null): boolean {
  if (!frame) return false;
  return jobId ? frame.jobId === jobId : frame.pending === pending;
}

export interface JobFrame {
  frame: FrameState | null;
  loaded: boolean;
  iframeRef: React.RefObject<HTMLIFrameElement | null>;
  onLoad: () => void;
  deliver: (message: Outgoing) => Promise<void>;
}

export function useJobFrame(
  open: boolean,
  jobId: string | null,
  pending: PendingJob | null,
  sceneId: string | null,
  onJobCreated: (jobId: string) => void,
): JobFrame {
  const [frame, setFrame] = useState<FrameState | null>(null);
  const [loadedSequence, setLoadedSequence] = useState(0);

  // The frame choice is made while rendering, so a frame that no longer fits
  // is never drawn for a moment.
  let current = frame;
  if (!open) current = null;
  else if (!fitsFrame(frame, jobId, pending)) {
    const id = jobId ?? sceneId;
    current = id
      ? { address: jobFrameUrl(jobFramePage(jobId), id), sequence: (frame?.sequence ?? 0) + 1, jobId, pending }
      : null;
  }
  if (current !== frame) setFrame(current);
  if (!current && loadedSequence !== 0) setLoadedSequence(0);

  const iframeRef = useRef<HTMLIFrameElement | null>(null);
  const flags = useRef<Flags>({ sequence: 0, loaded: false, ready: false, sent: false });
  const waiters = useRef(new Set<Waiter>());
  const live = useRef({ frame: current, onJobCreated });
  live.current = { frame: current, onJobCreated };

  const sequence = current?.sequence ?? 0;
  if (flags.current.sequence !== sequence) flags.current = { sequence, loaded: false, ready: false, sent: false };

  const post = useCallback((message: unknown): boolean => {
    const target = iframeRef.current?.contentWindow;
    const origin = live.current.frame ? frameOrigin(live.current.frame.address) : null;
    if (!target || !origin) return false;
    target.postMessage(message, origin);
    return true;
  }, []);

  const handOverPending = useCallback(() => {
    const f = live.current.frame;
    const state = flags.current;
    if (!f?.pending || state.sent || !state.ready || !hasContent(f.pending)) return;
    if (post(sendMessage(f.pending))) state.sent = true;
  }, [post]);

  // Messages waiting for a frame that is gone can never be delivered.
  useEffect(() => {
    for (const waiter of [...waiters.current]) {
      if (waiter.sequence !== sequence) waiter.fail(new Error("The job page closed before your message was sent."));
    }
  }, [sequence]);
  useEffect(() => {
    const pendingWaiters = waiters.current;
    return () => {
      for (const waiter of [...pendingWaiters]) waiter.fail(new Error("The job page closed before your message was sent."));
    };
  }, []);

  useEffect(() => {
    if (!current) return;
    const origin = frameOrigin(current.address);
    const onMessage = (event: MessageEvent) => {
      const own = iframeRef.current?.contentWindow;
      if (!own || event.source !== own || event.origin !== origin) return;
      const message = readFrameMessage(event.data);
      if (!message) return;
      if (message.type === "ready") {
        flags.current.ready = true;
        handOverPending();
        for (const waiter of [...waiters.current]) if (waiter.sequence === flags.current.sequence) waiter.post();
      } else {
        setFrame((f) => (f && f.sequence === flags.current.sequence ? { ...f, jobId: message.jobId } : f));
        live.current.onJobCreated(message.jobId);
      }
    };
    window.addEventListener("message", onMessage);
    return () => window.removeEventListener("message", onMessage);
    // One listener per frame document.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [current?.sequence, current?.address, handOverPending]);

  const scrollTimers = useRef<ReturnType<typeof setTimeout>[]>([]);
  useEffect(
    () => () => {
      for (const timer of scrollTimers.current) clearTimeout(timer);
      scrollTimers.current = [];
    },
    [sequence],
  );

  const onLoad = useCallback(() => {
    const state = flags.current;
    state.loaded = true;
    setLoadedSequence(state.sequence);
    handOverPending();
    const loadedWindow = iframeRef.current?.contentWindow;
    const origin = live.current.frame ? frameOrigin(live.current.frame.address) : null;
    if (!loadedWindow || !origin) return;
    for (const delay of SCROLL_REQUEST_DELAYS_MS) {
      const scroll = () => loadedWindow.postMessage({ type: FRAME_SCROLL_TO_BOTTOM }, origin);
      if (delay === 0) scroll();
      else scrollTimers.current.push(setTimeout(scroll, delay));
    }
  }, [handOverPending]);

  // A message from the sheet's composer goes out once the page can take it:
  // held until the frame has loaded and said it is ready, and failed (so the
  // composer keeps it) when there is no page or it never gets ready.
  const deliver = useCallback(
    (outgoing: Outgoing) =>
      new Promise<void>((resolve, reject) => {
        const f = live.current.frame;
        if (!f || !iframeRef.current?.contentWindow) {
          reject(new Error("The job page isn't open, so your message was not sent."));
          return;
        }
        const message = sendMessage({ message: outgoing.message, file_urls: outgoing.file_urls, agent_id: outgoing.agent_id });
        const state = flags.current;
        if (state.loaded && state.ready) {
          if (post(message)) resolve();
          else reject(new Error("The job page isn't open, so your message was not sent."));
          return;
        }
        const waiter: Waiter = {
          sequence: f.sequence,
          post: () => {
            if (!flags.current.loaded) return;
            waiters.current.delete(waiter);
            clearTimeout(waiter.timer);
            if (post(message)) resolve();
            else reject(new Error("The job page isn't open, so your message was not sent."));
          },
          fail: (error) => {
            waiters.current.delete(waiter);
            clearTimeout(waiter.timer);
            reject(error);
          },
          timer: setTimeout(() => waiter.fail(new Error("The job page didn't get ready, so your message was not sent.")), DELIVERY_TIMEOUT_MS),
        };
        waiters.current.add(waiter);
      }),
    [post],
  );

  // A load after "ready" releases messages that were waiting for both.
  useEffect(() => {
    if (loadedSequence !== sequence || !flags.current.ready) return;
    for (const waiter of [...waiters.current]) if (waiter.sequence === sequence) waiter.post();
  }, [loadedSequence, sequence]);

  return { frame: current, loaded: loadedSequence === sequence && sequence > 0, iframeRef, onLoad, deliver };
}
