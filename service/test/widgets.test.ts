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

  // A widget without parts of its own draws made-up ones from its id; each
  // must be a positive value whose bar is drawn in proportion to the others.
  it("draws made-up parts as positive values with bars in proportion", async () => {
    for (const id of ["ast_launch_dashboard", "ast_brand_moodboard"]) {
      const { text } = await h.call(`/api/widgets/${id}/render?token=${encodeURIComponent(people.ada)}`, { token: null });
      const values = [...text.matchAll(/<span class="value">(-?\d+)<\/span>/g)].map((m) => Number(m[1]));
      const widths = [...text.matchAll(/class="fill" style="width:(-?\d+)%"/g)].map((m) => Number(m[1]));
      assert.equal(values.length, 4, id);
      for (const value of values) assert.ok(value >= 20 && value < 90, `${id}: ${values}`);
      const max = Math.max(...values);
      assert.deepEqual(widths, values.map((v) => Math.round((v / max) * 100)), id);
    }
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
