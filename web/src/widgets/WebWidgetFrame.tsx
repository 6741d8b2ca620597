import { useCallback, useEffect, useMemo, useRef, type PointerEvent } from "react";
import { getServerUrl, getToken } from "../api/session";
import {
  anchorTapEntry,
  frameOrigin,
  setModeMessage,
  setSelectedMessage,
  setTranslateMessage,
  type AnchorTapEntry,
  type SelectedAnchor,
} from "./frameMessages";
import { effectiveLanguage } from "./translation";
import { useFrameLoad } from "./useFrameLoad";
import { useTranslationVersion } from "./useTranslation";
import { webWidgetAddress } from "./webWidgetAddress";

export interface FramedAsset {
  id: string;
  name?: string | null;
  view_config?: Record<string, unknown> | null;
  widget_data?: unknown;
}

interface WebWidgetFrameProps {
  asset: FramedAsset;
  selectMode: boolean;
  // This asset's entries of the selection.
  anchors: readonly SelectedAnchor[];
  onToggleAnchor?: (entry: AnchorTapEntry) => void;
  // The tile's click action.
  onOpen?: () => void;
}

const stopDrag = (event: PointerEvent) => event.stopPropagation();

// A web widget on its tile: the service's page in a frame, told the select
// mode, the selection and the language, and heard only when it taps a part.
export function WebWidgetFrame({ asset, selectMode, anchors, onToggleAnchor, onOpen }: WebWidgetFrameProps) {
  const address = webWidgetAddress(asset, getServerUrl(), getToken());
  const origin = frameOrigin(address);
  const frame = useRef<HTMLIFrameElement>(null);
  const { loaded, loads, onLoad } = useFrameLoad(address);
  useTranslationVersion();
  const language = effectiveLanguage(asset.id);
  const interactive = asset.view_config?.interactive === true;
  const name = asset.name ?? "";

  const post = useCallback(
    (message: object) => frame.current?.contentWindow?.postMessage(message, origin),
    [origin],
  );

  const anchorKey = JSON.stringify(anchors.map((a) => [a.anchor ?? null, a.name ?? ""]));
  const selected = useMemo(() => setSelectedMessage(anchors), [anchorKey]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    if (loads === 0) return;
    post(setModeMessage(selectMode));
    post(selected);
  }, [loads, post, selectMode, selected]);
  useEffect(() => {
    if (loads > 0) post(setTranslateMessage(language));
  }, [loads, post, language]);

  const toggle = useRef(onToggleAnchor);
  toggle.current = onToggleAnchor;
  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      if (!toggle.current || event.source !== frame.current?.contentWindow || event.origin !== origin) return;
      const entry = anchorTapEntry(event.data, asset.id);
      if (entry) toggle.current(entry);
    };
    window.addEventListener("message", onMessage);
    return () => window.removeEventListener("message", onMessage);
  }, [origin, asset.id]);

  return (
    <div className={"wt-webview-wrap" + (interactive ? " interactive" : "")}>
      <iframe
        ref={frame}
        className={"wt-webview-frame" + (loaded ? " painted" : "")}
        src={address}
        title={name || "Web widget"}
        sandbox="allow-scripts allow-same-origin allow-popups"
        loading="lazy"
        scrolling="no"
        onLoad={onLoad}
      />
      {!loaded && <div className="wt-webview-loading" aria-hidden="true" />}
      {interactive && (
        <button
          type="button"
          className="wt-webview-expand"
          aria-label="Expand widget"
          title="Expand"
          onPointerDown={stopDrag}
          onClick={onOpen}
        >
          <svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" aria-hidden="true">
            <path d="M14 4h6v6M10 20H4v-6M20 4l-7 7M4 20l7-7" />
          </svg>
        </button>
      )}
      {!interactive && !selectMode && (
        <button type="button" className="wt-webview-cover" aria-label={name || "Web widget"} title={name} onClick={onOpen} />
      )}
    </div>
  );
}
