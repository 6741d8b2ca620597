import { getServerUrl, getToken } from "../api/session";
import { useFrameLoad } from "./useFrameLoad";
import { webWidgetAddress } from "./webWidgetAddress";
import type { FramedAsset } from "./WebWidgetFrame";

// A web widget shown large. It is not a tile's frame: it gets no widget-frame
// messages and none of its messages are taken.
export function SheetWebFrame({ asset }: { asset: FramedAsset }) {
  const address = webWidgetAddress(asset, getServerUrl(), getToken());
  const { loaded, onLoad } = useFrameLoad(address);
  return (
    <div className="sheet-webview">
      <iframe
        className={"sheet-webview-iframe" + (loaded ? " painted" : "")}
        src={address}
        title={asset.name || "Web widget"}
        sandbox="allow-scripts allow-same-origin allow-popups allow-forms"
        allow="clipboard-read; clipboard-write; fullscreen"
        onLoad={onLoad}
      />
      {!loaded && <div className="sheet-webview-loading" aria-hidden="true" />}
    </div>
  );
}
