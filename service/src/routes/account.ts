import type { Router } from "../http/router.ts";
import { escapeHtml } from "../http/notice.ts";

// The page where a world's owner adds compute credits. The chat's credits
// card opens it with the user's token and the scene; the stand-in only shows
// whom it recognised, never the token itself.
export function accountRoutes(router: Router): void {
  router.add("GET", "/account", (ctx) => {
    const token = ctx.query.get("token");
    const user = token ? ctx.runtime.store.userForToken(token) : undefined;
    const sceneId = ctx.query.get("scene_id");
    const scene = sceneId ? ctx.runtime.store.node(sceneId) : undefined;
    const who = user ? `Signed in as ${escapeHtml(user.email)}` : "Sign in to add credits";
    const where = scene ? `<p class="scene">For the scene <strong>${escapeHtml(scene.name)}</strong></p>` : "";
    const html = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Compute credits · Quenro</title>
<style>
body{margin:0;min-height:100vh;display:grid;place-items:center;background:#181818;color:#e8e8e8;font:15px/1.55 system-ui,sans-serif}
main{width:min(92vw,440px);padding:28px;border:1px solid #2a2a2a;border-radius:14px;background:#1e1e1e}
h1{margin:0 0 6px;font-size:20px}p{margin:6px 0;color:#9a9a9a}.scene{color:#e8e8e8}
</style></head>
<body><main><h1>Compute credits</h1><p>${who}</p>${where}<p>Credits are added by the world's owner.</p></main></body></html>`;
    ctx.res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Content-Length": Buffer.byteLength(html), "Cache-Control": "no-store" });
    ctx.res.end(html);
  });
}
