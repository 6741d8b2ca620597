import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { reset, useService } from "./helpers.ts";

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

const assetsOf = async (sceneId: string) =>
  (await h.call(`/api/scenes/${sceneId}/fetch`, { token: ada })).json.assets.changed as any[];

const ASSET_KEYS = ["id", "type", "name", "description", "icon", "color", "health", "external_id", "external_url",
  "external_id_url", "view_config", "widget_data", "fields", "layer_slug", "created_at", "updated_at", "refreshed_at"];

describe("scene assets", () => {
  it("seeds a note, a document, a web widget and a file with the full asset record", async () => {
    const assets = await assetsOf("scn_launch");
    const types = assets.map((a) => a.type);
    for (const type of ["quenro/note", "google_docs/document", "quenro/webview", "quenro/file"]) assert.ok(types.includes(type), type);
    for (const asset of assets) for (const key of ASSET_KEYS) assert.ok(key in asset, `${asset.id}.${key}`);
  });

  it("creates an asset from the front end's body and answers the new record", async () => {
    const body = {
      name: "press-release.pdf", description: "", type: "quenro/file", externalId: "",
      metadata: { url: "https://files.example.com/x.pdf", mime_type: "application/pdf", filename: "press-release.pdf", size_bytes: 5120 },
      view_config: { widget_size: "small" },
    };
    const answer = await h.call("/api/scenes/scn_launch/assets", { method: "POST", token: ada, body });
    assert.equal(answer.status, 201);
    assert.match(answer.json.id, /^ast_/);
    assert.equal(answer.json.external_url, "https://files.example.com/x.pdf");
    assert.deepEqual(answer.json.view_config, { widget_size: "small" });
    assert.equal((await assetsOf("scn_launch")).at(-1).id, answer.json.id);

    for (const bad of [{ ...body, type: undefined }, { ...body, metadata: "x" }, { ...body, extra: 1 }]) {
      assert.equal((await h.call("/api/scenes/scn_launch/assets", { method: "POST", token: ada, body: bad })).status, 400);
    }
  });

  it("changes view config, share-link layer and order, and answers every change with JSON", async () => {
    const viewConfig = { sort_order: 9, widget_size: "row", hide_title: true, custom: "kept" };
    const put = await h.call("/api/scenes/scn_launch/assets/ast_launch_brief", { method: "PUT", token: ada, body: { view_config: viewConfig } });
    assert.equal(put.status, 200);
    assert.deepEqual(put.json.view_config, viewConfig);

    for (const layer of ["private", null]) {
      const answer = await h.call("/api/scenes/scn_launch/assets/ast_launch_brief/layer", { method: "POST", token: ada, body: { layer } });
      assert.equal(answer.json.layer_slug, layer);
    }
    assert.equal((await h.call("/api/scenes/scn_launch/assets/ast_launch_brief/layer", { method: "POST", token: ada, body: { layer: "public" } })).status, 400);

    const updates = [
      { asset_id: "ast_launch_checklist", view_config: { sort_order: 1 } },
      { asset_id: "ast_launch_brief", view_config: { sort_order: 0 } },
    ];
    const reorder = await h.call("/api/scenes/scn_launch/assets/reorder", { method: "PUT", token: ada, body: { updates } });
    assert.equal(reorder.status, 200);
    assert.deepEqual(reorder.json, { ok: true, updated: 2 });
    const byId = new Map((await assetsOf("scn_launch")).map((a) => [a.id, a]));
    assert.deepEqual(byId.get("ast_launch_checklist").view_config, { sort_order: 1 });
  });

  it("applies no part of a reorder that names an unknown asset", async () => {
    const updates = [
      { asset_id: "ast_launch_checklist", view_config: { sort_order: 7 } },
      { asset_id: "ast_gone", view_config: { sort_order: 0 } },
    ];
    assert.equal((await h.call("/api/scenes/scn_launch/assets/reorder", { method: "PUT", token: ada, body: { updates } })).status, 404);
    const checklist = (await assetsOf("scn_launch")).find((a) => a.id === "ast_launch_checklist");
    assert.equal(checklist.view_config.sort_order, 0);
  });

  it("removes an asset, answering JSON, and a second removal is not found", async () => {
    const first = await h.call("/api/scenes/scn_launch/assets/ast_launch_photos", { method: "DELETE", token: ada });
    assert.equal(first.status, 200);
    assert.deepEqual(first.json, { ok: true });
    assert.ok(!(await assetsOf("scn_launch")).some((a) => a.id === "ast_launch_photos"));
    assert.equal((await h.call("/api/scenes/scn_launch/assets/ast_launch_photos", { method: "DELETE", token: ada })).status, 404);
  });
});
