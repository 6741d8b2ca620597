import type { ServerResponse } from "node:http";
import { existsSync, readFileSync } from "node:fs";
import { extname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Router } from "../http/router.ts";
import { HttpError, notFound } from "../http/errors.ts";
import { requireScene, requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";
import { refusedAsPage, sendHtml } from "../http/notice.ts";
import { widgetPage } from "../widgets/widgetPage.ts";
import type { Asset, SceneNode } from "../state/model.ts";
import type { Store } from "../state/store.ts";
import { sceneForShareToken, shareTokenFor } from "../sync/shareTokens.ts";
import { followScene } from "../sync/eventStream.ts";

// The built front end beside this service, unless the environment names another.
const webDist = () => process.env.QUENRO_WEB_DIST ?? fileURLToPath(new URL("../../../web/dist/", import.meta.url));
const ASSET_NAME = /^[\w-]+(\.[\w-]+)+$/;
const PAGE_ICONS = ["favicon.ico", "favicon-16.png", "favicon-32.png", "apple-touch-icon.png"];
const TYPES: Record<string, string> = {
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
};

// The share link: the built front end, handed the scene's public record
// before its script runs, and the stream that tells an open page to reload.
export function shareRoutes(router: Router): void {
  router.add("GET", "/api/scenes/:id/share", (ctx) => {
    const user = requireUser(ctx);
    const node = requireScene(ctx, user);
    sendJson(ctx.res, 200, { url: `${ctx.runtime.baseUrl}/share/${shareTokenFor(ctx.runtime.store, node.id)}` });
  });

  router.add("GET", "/share/:token", (ctx) => {
    refusedAsPage(ctx.res, shareRefusal, () => {
      const token = ctx.params.token!;
      const node = sharedScene(ctx.runtime.store, token);
      const page = readPage();
      const record = { ...publicRecord(ctx.runtime.store, node, `${ctx.runtime.baseUrl}/share/canvas/${encodeURIComponent(token)}`), live: true };
      sendHtml(ctx.res, 200, page.replace("<script", `<script>window.__QUENRO_PUBLIC__ = ${scriptJson(record)};</script>\n    <script`));
    });
  });

  // A web widget of a shared scene, for a visitor who has only the link: the
  // share token stands in for the sign-in, and only for what the link shows.
  router.add("GET", "/share/canvas/:token/:assetId", (ctx) => {
    refusedAsPage(ctx.res, sharedWidgetRefusal, () => {
      const store = ctx.runtime.store;
      const node = sharedScene(store, ctx.params.token!);
      const asset = store.asset(node.id, ctx.params.assetId!);
      if (!asset || !onTheLink(asset)) throw notFound(`asset not found: ${ctx.params.assetId}`);
      sendHtml(ctx.res, 200, widgetPage(asset));
    });
  });

  router.add("GET", "/assets/:file", (ctx) => sendBuiltFile(ctx.res, "assets", ctx.params.file!));
  // The page's icons, which the browser asks for beside it.
  for (const icon of PAGE_ICONS) router.add("GET", `/${icon}`, (ctx) => sendBuiltFile(ctx.res, ".", icon));

  // The page cannot send a header: the share token in the query is its key.
  router.add("GET", "/api/scenes/:id/stream", (ctx) => {
    const store = ctx.runtime.store;
    const token = ctx.query.get("token") ?? "";
    const sceneId = ctx.params.id!;
    if (sceneForShareToken(store, token) !== sceneId) throw new HttpError(401, "missing or invalid share token");
    followScene(ctx, sceneId, () => ({ stateHash: store.head(sceneId) }));
  });
}

function sendBuiltFile(res: ServerResponse, folder: string, name: string): void {
  const file = join(webDist(), folder, name);
  if (!ASSET_NAME.test(name) || !existsSync(file)) throw notFound(`no such file: ${name}`);
  res.writeHead(200, { "Content-Type": TYPES[extname(name)] ?? "application/octet-stream" });
  res.end(readFileSync(file));
}

function sharedScene(store: Store, token: string): SceneNode {
  const sceneId = sceneForShareToken(store, token);
  const node = sceneId ? store.node(sceneId) : undefined;
  if (!node || node.is_archived) throw notFound("this share link does not exist");
  return node;
}

const onTheLink = (asset: Asset) => asset.layer_slug !== "private";

function shareRefusal(status: number): [string, string] {
  if (status === 404) return ["This link does not open anything", "The scene was removed, or the link was mistyped."];
  return ["This scene cannot be shown right now", "Try the link again in a moment."];
}

function sharedWidgetRefusal(status: number): [string, string] {
  if (status === 404) return ["Widget not shared", "This widget is not part of the shared scene."];
  return ["Widget unavailable", "Try again in a moment."];
}

function readPage(): string {
  const file = join(webDist(), "index.html");
  if (!existsSync(file)) throw new HttpError(503, "the front end is not built (web/dist)");
  return readFileSync(file, "utf8");
}

// Only what a visitor may see: assets hidden from the link stay out, and
// the keys are the public page's own. A widget the page draws in a frame
// carries the address of its shared rendering (under `canvas`), since a
// visitor has no token for the signed-in one.
function publicRecord(store: Store, node: SceneNode, canvas: string) {
  return {
    id: node.id,
    name: node.name,
    description: node.description || undefined,
    icon: node.icon_name ?? undefined,
    tint: node.tint ?? undefined,
    assets: store
      .assets(node.id)
      .filter(onTheLink)
      .map((asset) => publicAsset(asset, canvas)),
  };
}

function publicAsset(asset: Asset, canvas: string) {
  const widgetData = isFramed(asset) ? { ...asset.widget_data, share_url: `${canvas}/${encodeURIComponent(asset.id)}` } : asset.widget_data;
  return {
    id: asset.id,
    type: asset.type,
    name: asset.name,
    description: asset.description,
    health: asset.health,
    externalUrl: asset.external_url,
    viewConfig: asset.view_config,
    widgetData,
  };
}

// Web widgets, and assets with nothing of their own to draw, show the
// service's rendering of them.
function isFramed(asset: Asset): boolean {
  return asset.type === "quenro/webview" || asset.type === "webview" || asset.widget_data === null || asset.widget_data.type === "web";
}

// JSON inside a script element: nothing in it may close the element or
// end the line for the parser.
function scriptJson(value: unknown): string {
  return JSON.stringify(value).replace(/</g, "\\u003c").replace(/\u2028/g, "\\u2028").replace(/\u2029/g, "\\u2029");
}
