import { describe, it } from "node:test";
import assert from "node:assert/strict";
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
    it(`refuses ${name}`, async () => {
      const answer = await h.call(path.replace("ADA", people.ada).replace("GRACE", people.grace), { token: null });
      assert.equal(answer.status, status);
    });
  }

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
