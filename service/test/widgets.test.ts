import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { runInNewContext } from "node:vm";
import { signedInEachTest, useService } from "./helpers.ts";

const h = useService();
const people = signedInEachTest(h);

describe("widget pages", () => {
  it("renders a web widget's page for a token in the query, with its parts", async () => {
    const answer = await h.call(`/api/widgets/ast_ops_capacity/render?token=${encodeURIComponent(people.ada)}`, { token: null });
    assert.equal(answer.status, 200);
    assert.match(answer.headers.get("content-type")!, /^text\/html/);
    assert.match(answer.text, /<title>Team capacity<\/title>/);
    assert.match(answer.text, /data-anchor="person\[margaret\]" data-target-asset-id="ast_ops_rota"/);
  });

  const render = async (id: string) => (await h.call(`/api/widgets/${id}/render?token=${encodeURIComponent(people.ada)}`, { token: null })).text;
  const anchorsOf = (html: string) => [...html.matchAll(/data-anchor="([^"]+)"/g)].map((m) => m[1]);
  const dayLabel = (ms: number) => new Date(ms).toLocaleDateString("en-US", { month: "short", day: "numeric", timeZone: "UTC" });

  // Each seeded web widget draws its own kind of content, with its parts.
  for (const [id, kind, anchors, shows] of [
    ["ast_launch_dashboard", "chart", ["channel[podcasts]", "channel[newsletters]", "channel[search]", "channel[direct]"], [/<span class="total">1,204<\/span>/, /Newsletter swaps/, /<polyline /]],
    ["ast_brand_moodboard", "board", ["frame[palette]", "frame[type]", "frame[photography]", "frame[mark]", "frame[avoid]", "frame[tone]"], [/Sea glass/, /#8fc1b5/, /Avoid navy/, /TIDEWATER/]],
    ["ast_ops_capacity", "bars", ["person[ada]", "person[margaret]", "person[grace]"], [/<span class="value">34h<\/span>/]],
  ] as const) {
    it(`draws ${id} as a ${kind} with its own parts`, async () => {
      const html = await render(id);
      assert.match(html, new RegExp(`<body class="${kind}-page">`));
      assert.deepEqual(anchorsOf(html), anchors);
      for (const pattern of shows) assert.match(html, pattern);
    });
  }

  it("dates the chart up to yesterday, whatever the day", async () => {
    const before = Date.now();
    const html = await render("ast_launch_dashboard");
    const axis = [.../<figcaption class="axis">(.*?)<\/figcaption>/.exec(html)![1]!.matchAll(/<span>([^<]+)<\/span>/g)].map((m) => m[1]);
    const days = (back: number) => [before, Date.now()].map((now) => dayLabel(now - back * 86_400_000));
    assert.ok(days(1).includes(axis.at(-1)!), `${axis} does not end yesterday`);
    assert.ok(days(14).includes(axis[0]!), `${axis} does not start a fortnight ago`);
  });

  it("draws no made-up figures: every seeded web widget shows its own content, one unlike the others", async () => {
    const worlds = (await h.call("/api/worlds", { token: people.ada })).json as { id: string }[];
    const scenes = (await Promise.all(worlds.map(async (w) => (await h.call(`/api/scenes/${w.id}/children`, { token: people.ada })).json as { id: string }[]))).flat();
    const pages = new Set<string>();
    let widgets = 0;
    for (const scene of [...worlds, ...scenes]) {
      const assets = (await h.call(`/api/scenes/${scene.id}/fetch`, { token: people.ada })).json.assets.changed as { id: string; type: string }[];
      for (const asset of assets.filter((a) => a.type === "quenro/webview")) {
        const html = await render(asset.id);
        assert.doesNotMatch(html, /<body class="empty-page">|North|South/, asset.id);
        pages.add(/<body[^]*<ol id="quenro-log">/.exec(html)![0].replace(/<h1>.*?<\/h1>/, ""));
        widgets++;
      }
    }
    assert.ok(widgets >= 3, `${widgets} web widgets`);
    assert.equal(pages.size, widgets);
  });

  it("says a web widget without content has nothing yet, and draws no parts for it", async () => {
    const created = await h.call("/api/scenes/scn_launch/assets", {
      method: "POST", token: people.ada, body: { name: "Embed", description: "", type: "quenro/webview", externalId: "embed-1" },
    });
    const html = await render(created.json.id);
    assert.match(html, /Nothing to show yet/);
    assert.deepEqual(anchorsOf(html), []);
  });

  for (const [name, path, status] of [
    ["no token", "/api/widgets/ast_ops_capacity/render", 401],
    ["a token that is no session", "/api/widgets/ast_ops_capacity/render?token=nope", 401],
    ["an asset that does not exist", "/api/widgets/ast_nope/render?token=ADA", 404],
    ["an asset in a scene the user cannot see", "/api/widgets/ast_ops_capacity/render?token=GRACE", 404],
  ] as const) {
    it(`refuses ${name} with a readable page`, async () => {
      const answer = await h.call(path.replace("ADA", people.ada).replace("GRACE", people.grace), { token: null });
      assert.equal(answer.status, status);
      assert.match(answer.headers.get("content-type")!, /^text\/html/);
      assert.match(answer.text, /background: #181818; color: #e8e8e8/);
      assert.match(answer.text, status === 401 ? /<h1>Sign in to see this widget<\/h1>/ : /<h1>Widget not found<\/h1>/);
    });
  }

  // The page's own script, run against a small stand-in for the browser: a
  // frame whose parent is the app at APP, and a listener for its messages.
  function framedPage(html: string, { ancestor = APP }: { ancestor?: string } = {}) {
    const script = /<script>([^]*)<\/script>/.exec(html)![1]!;
    const element = () => ({
      classList: {
        toggled: new Map<string, boolean>(),
        toggle(name: string, on: boolean) { this.toggled.set(name, on); },
        contains(name: string) { return this.toggled.get(name) === true; },
      },
      dataset: {} as Record<string, string>, textContent: "", appendChild() {},
      clicks: [] as (() => void)[],
      addEventListener(type: string, fn: () => void) { if (type === "click") this.clicks.push(fn); },
      querySelector: () => element(),
    });
    const parts = [...html.matchAll(/data-anchor="([^"]+)"(?: data-target-asset-id="([^"]+)")?/g)].map((m) =>
      Object.assign(element(), { dataset: m[2] ? { anchor: m[1]!, targetAssetId: m[2] } : { anchor: m[1]! } }));
    const posted: { message: unknown; target: string }[] = [];
    const parent = { postMessage: (message: unknown, target: string) => posted.push({ message, target }) };
    let listener: (event: unknown) => void = () => {};
    const window = { addEventListener: (type: string, fn: (event: unknown) => void) => type === "message" && (listener = fn) };
    const body = element();
    const document = {
      body, documentElement: { lang: "en" }, referrer: "",
      getElementById: () => element(), createElement: () => element(), querySelectorAll: () => parts,
    };
    runInNewContext(script, { window, document, parent, location: { ancestorOrigins: [ancestor] }, URL });
    return {
      parts, parent, posted,
      send: (data: unknown, from: { source?: unknown; origin?: string } = {}) =>
        listener({ data, source: from.source ?? parent, origin: from.origin ?? APP }),
      selected: () => parts.filter((p) => p.classList.toggled.get("selected")).map((p) => p.dataset.anchor),
    };
  }
  const APP = "http://127.0.0.1:5173";

  it("takes the selection only from the app that frames it", async () => {
    const { text } = await h.call(`/api/widgets/ast_ops_capacity/render?token=${encodeURIComponent(people.ada)}`, { token: null });
    const page = framedPage(text);
    const select = { type: "quenro:setSelected", list: [{ anchor: "person[ada]", label: "A" }] };
    page.send(select, { origin: "http://evil.example" });
    page.send(select, { source: {} });
    assert.deepEqual(page.selected(), [], "a message of another origin or window was taken");
    page.send(select);
    assert.deepEqual(page.selected(), ["person[ada]"]);
  });

  it("reports a tapped part to the app's origin only", async () => {
    const { text } = await h.call(`/api/widgets/ast_ops_capacity/render?token=${encodeURIComponent(people.ada)}`, { token: null });
    const page = framedPage(text);
    page.send({ type: "quenro:setMode", on: true });
    page.parts.find((p) => p.dataset.anchor === "person[margaret]")!.clicks.forEach((click) => click());
    assert.deepEqual(JSON.parse(JSON.stringify(page.posted)), [
      { message: { type: "quenro:anchorTap", anchor: "person[margaret]", target_asset_id: "ast_ops_rota" }, target: APP },
    ]);
  });

  it("lists the translation languages without a sign-in", async () => {
    const answer = await h.call("/widget/translate/languages", { token: null });
    assert.equal(answer.status, 200);
    assert.ok(answer.json.languages.includes("fr"));
  });

  it("seeds every kind of widget data in the studio's operations scene", async () => {
    const assets = (await h.call("/api/scenes/scn_studio_ops/fetch", { token: people.ada })).json.assets.changed as any[];
    const kinds = new Set(assets.map((a) => a.widget_data?.type ?? a.type));
    for (const kind of ["document", "image", "table", "record", "list", "metric", "status", "quenro/webview"]) assert.ok(kinds.has(kind), kind);
  });
});
