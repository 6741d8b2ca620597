import { after, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { EventReader, reset, useService } from "./helpers.ts";

// A two-file front end is enough to see what the share page injects.
const dist = mkdtempSync(join(tmpdir(), "quenro-dist-"));
mkdirSync(join(dist, "assets"));
writeFileSync(join(dist, "index.html"), '<html><head><script type="module" src="/assets/app.js"></script></head><body></body></html>');
writeFileSync(join(dist, "assets", "app.js"), "console.log('app')");
writeFileSync(join(dist, "favicon-32.png"), "png");
process.env.QUENRO_WEB_DIST = dist;
after(() => rmSync(dist, { recursive: true, force: true }));

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

async function shareLink(sceneId: string): Promise<URL> {
  return new URL((await h.call(`/api/scenes/${sceneId}/share`, { token: ada })).json.url);
}

function injected(html: string): any {
  const match = /window\.__QUENRO_PUBLIC__ = (.*);<\/script>/.exec(html);
  assert.ok(match, "the page carries the public record");
  return JSON.parse(match[1]!);
}

describe("share page", () => {
  it("serves the front end with the scene's public record, leaving out what the link hides", async () => {
    const link = await shareLink("scn_research");
    const page = await h.call(link.pathname);
    assert.equal(page.status, 200);
    assert.match(page.text, /<script>window\.__QUENRO_PUBLIC__[^]*<script type="module"/);
    const record = injected(page.text);
    assert.equal(record.id, "scn_research");
    assert.equal(record.name, "Customer research");
    assert.equal(record.live, true);
    const ids = record.assets.map((a: any) => a.id);
    assert.ok(ids.includes("ast_research_nps"));
    assert.ok(!ids.includes("ast_research_panel"), "a private asset stays off the link");
    const nps = record.assets.find((a: any) => a.id === "ast_research_nps");
    assert.deepEqual(Object.keys(nps).sort(), ["description", "externalUrl", "health", "id", "name", "type", "viewConfig", "widgetData"]);
    assert.equal((await h.call("/assets/app.js")).text, "console.log('app')");
    const icon = await h.call("/favicon-32.png?v=1");
    assert.deepEqual([icon.status, icon.headers.get("content-type"), icon.text], [200, "image/png", "png"]);
  });

  it("keeps a scene name from closing the script element", async () => {
    await h.call("/api/scenes/scn_research", { method: "PUT", token: ada, body: { name: "</script><script>alert(1)</script>" } });
    const page = await h.call((await shareLink("scn_research")).pathname);
    assert.equal(page.text.match(/<\/script>/g)?.length, 2);
    assert.equal(injected(page.text).name, "</script><script>alert(1)</script>");
  });

  it("answers 404 for unknown links and files", async () => {
    for (const path of ["/share/not-a-token", "/assets/missing.js", "/assets/..%2Findex.html"]) {
      assert.equal((await h.call(path)).status, 404, path);
    }
  });
});

// What a refusal looks like in a browser or a frame: a readable page of its
// own, not the API's plain text (drawn black on white, or white on white
// under a dark frame).
function assertRefusalPage(answer: { status: number; headers: Headers; text: string }, status: number, heading: RegExp) {
  assert.equal(answer.status, status);
  assert.match(answer.headers.get("content-type")!, /^text\/html/);
  assert.match(answer.text, /color-scheme: dark/);
  assert.match(answer.text, /background: #181818; color: #e8e8e8/);
  assert.match(answer.text, heading);
}

describe("shared web widgets", () => {
  it("gives each framed widget of a shared scene an address that works by the share token alone", async () => {
    const link = await shareLink("scn_launch");
    const token = link.pathname.split("/").pop()!;
    const record = injected((await h.call(link.pathname)).text);
    const dashboard = record.assets.find((a: any) => a.id === "ast_launch_dashboard");
    const address = new URL(dashboard.widgetData.share_url);
    assert.equal(address.origin, h.base);
    assert.deepEqual(address.pathname.split("/").slice(1), ["share", "canvas", token, "ast_launch_dashboard"]);
    assert.equal(dashboard.widgetData.subtitle, "Live signups by channel", "the widget's own data stays");
    const brief = record.assets.find((a: any) => a.id === "ast_launch_brief");
    assert.equal(brief.widgetData.share_url, undefined, "a document draws itself");

    address.searchParams.set("raw", "1");
    const page = await h.call(address.pathname + address.search, { token: null });
    assert.equal(page.status, 200);
    assert.match(page.text, /<title>Signup dashboard<\/title>/);
    assert.match(page.text, /class="part[ "]/);
  });

  it("refuses with a page of its own what the link does not show", async () => {
    const research = (await shareLink("scn_research")).pathname.split("/").pop()!;
    const launch = (await shareLink("scn_launch")).pathname.split("/").pop()!;
    for (const path of [
      `/share/canvas/${research}/ast_research_panel?raw=1`, // hidden from the link
      `/share/canvas/${research}/ast_launch_dashboard?raw=1`, // another scene's widget
      `/share/canvas/not-a-token/ast_launch_dashboard?raw=1`,
    ]) {
      assertRefusalPage(await h.call(path, { token: null }), 404, /<h1>Widget not shared<\/h1>/);
    }
    // Hiding a widget from the link takes its shared address away at once.
    await h.call("/api/scenes/scn_launch/assets/ast_launch_dashboard/layer", { method: "POST", token: ada, body: { layer: "private" } });
    assert.equal((await h.call(`/share/canvas/${launch}/ast_launch_dashboard?raw=1`)).status, 404);
    assertRefusalPage(await h.call("/share/not-a-token"), 404, /<h1>This link does not open anything<\/h1>/);
  });
});

describe("share page stream", () => {
  it("sends the scene's head at once and again after every change", async () => {
    const token = (await shareLink("scn_launch")).pathname.split("/").pop()!;
    const reader = await new EventReader().open(`${h.base}/api/scenes/scn_launch/stream?token=${token}`);
    try {
      const first = await reader.next();
      assert.equal(typeof first.stateHash, "string");
      await h.call("/api/scenes/scn_launch/assets/ast_launch_brief/layer", { method: "POST", token: ada, body: { layer: "private" } });
      const second = await reader.next();
      assert.notEqual(second.stateHash, first.stateHash);
    } finally {
      reader.close();
    }
  });

  it("refuses a token that is not this scene's", async () => {
    const other = (await shareLink("scn_research")).pathname.split("/").pop()!;
    for (const query of ["", `?token=${other}`]) {
      assert.equal((await h.call(`/api/scenes/scn_launch/stream${query}`)).status, 401);
    }
  });
});

describe("welcome", () => {
  it("suggests prompts that name the scene, only to its members", async () => {
    const answer = await h.call("/api/scenes/scn_retro/welcome", { token: ada });
    assert.equal(answer.status, 200);
    assert.ok(answer.json.suggestions.length > 0);
    for (const s of answer.json.suggestions) {
      assert.equal(typeof s.label, "string");
      assert.match(s.prompt, /Launch retro/);
    }
    assert.equal((await h.call("/api/scenes/scn_retro/welcome")).status, 401);
  });
});
