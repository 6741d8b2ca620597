import { readFileSync } from "node:fs";
import type { Router } from "../http/router.ts";

// The program's version has one home, the front end's package.json.
const appVersion: string = JSON.parse(
  readFileSync(new URL("../../../web/package.json", import.meta.url), "utf8"),
).version;

// "What's new" opens this page in the system browser.
const page = `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>What's new in Quenro</title>
<style>
  body { margin: 0; background: #181818; color: #e8e8e8; font: 16px/1.6 system-ui, sans-serif; }
  main { max-width: 680px; margin: 0 auto; padding: 48px 24px; }
  h1 { font-size: 28px; margin: 0 0 32px; }
  h2 { font-size: 18px; margin: 32px 0 8px; }
  .date { color: #9a9a9a; font-size: 14px; }
  li { margin: 4px 0; }
</style>
</head>
<body>
<main>
<h1>What's new in Quenro</h1>
<section>
<h2>Quenro ${appVersion}</h2>
<p class="date">The version you run</p>
<ul>
<li>Agents can use this computer from the chat panel: run commands, read, write, list and search files in your profile.</li>
<li>Scenes load from a local cache and stay in step with the service.</li>
<li>Updates are checked after every sign-in and installed only with a valid signature.</li>
</ul>
</section>
</main>
</body>
</html>
`;

export function changelogRoutes(router: Router): void {
  router.add("GET", "/changelog", (ctx) => {
    ctx.res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Content-Length": Buffer.byteLength(page) });
    ctx.res.end(page);
  });
}
