import type { Router, RequestContext } from "../http/router.ts";
import { HttpError } from "../http/errors.ts";
import { sendJson } from "../http/io.ts";
import { refusedAsPage, sendHtml } from "../http/notice.ts";
import type { Asset } from "../state/model.ts";
import { widgetPage } from "../widgets/widgetPage.ts";

// The languages the translation of web widgets offers.
export const TRANSLATE_LANGUAGES = ["en", "fr", "de", "es", "it", "pt", "ja"];

// A frame cannot send a header, so the render page takes the token from its
// query; an asset in a scene the user cannot see answers like a missing one.
function visibleAsset(ctx: RequestContext, assetId: string): Asset {
  const user = ctx.runtime.store.userForToken(ctx.query.get("token") ?? "");
  if (!user) throw new HttpError(401, "missing or invalid token");
  const store = ctx.runtime.store;
  for (const node of store.allNodes()) {
    const asset = store.asset(node.id, assetId);
    if (asset && store.canAccess(user, node)) return asset;
  }
  throw new HttpError(404, `asset not found: ${assetId}`);
}

function widgetRefusal(status: number): [string, string] {
  if (status === 401) return ["Sign in to see this widget", "Open it from Quenro while you are signed in."];
  return ["Widget not found", "It was removed, or it is in a scene you are not part of."];
}

export function widgetRoutes(router: Router): void {
  router.add("GET", "/api/widgets/:assetId/render", (ctx) => {
    refusedAsPage(ctx.res, widgetRefusal, () => sendHtml(ctx.res, 200, widgetPage(visibleAsset(ctx, ctx.params.assetId!))));
  });

  router.add("GET", "/widget/translate/languages", (ctx) => {
    sendJson(ctx.res, 200, { languages: TRANSLATE_LANGUAGES });
  });
}
