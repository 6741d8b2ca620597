import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { reset, useService } from "./helpers.ts";

const h = useService();
let ada = "";
beforeEach(async () => {
  await reset(h);
  ada = await h.signIn();
});

const providers = async () => (await h.call("/api/providers?orgId=wld_northwind", { token: ada })).json;
const browse = async (provider: string, type: string) =>
  (await h.call(`/api/providers/${encodeURIComponent(provider)}/browse?orgId=wld_northwind&type=${type}&sceneId=scn_launch`, { token: ada })).json;
const crud = (provider: string, body: Record<string, unknown>) =>
  h.call(`/api/providers/${provider}/crud`, { method: "POST", token: ada, body: { orgId: "wld_northwind", sceneId: "scn_launch", ...body } });

describe("integrations", () => {
  it("lists the world's providers and the catalogue, and refuses worlds the caller cannot see", async () => {
    const list = await providers();
    assert.equal(list.filter((p: any) => p.connected).length, 5);
    for (const key of ["id", "name", "color", "icon", "connected", "requiresConnection", "assetTypes"]) assert.ok(key in list[0], key);
    const catalog = (await h.call("/api/mcp/catalog?orgId=wld_northwind", { token: ada })).json;
    assert.ok(catalog.length > 0 && catalog.every((c: any) => c.connected === false));
    const grace = await h.signIn("grace@example.com");
    assert.equal((await h.call("/api/providers?orgId=wld_harbor", { token: grace })).status, 404);
    assert.equal((await h.call("/api/providers?orgId=scn_launch", { token: ada })).status, 400);
  });

  // The app draws a mark only for names in its own glyph set and shows a
  // monogram for any other; read that set from the app's table.
  it("gives every provider, catalogue entry and asset type its own known glyph", async () => {
    const table = readFileSync(new URL("../../web/src/ui/glyphs/glyphTable.ts", import.meta.url), "utf8");
    const known = new Set([...table.matchAll(/^\s+"?([a-z0-9.]+)"?: "\w+",$/gm)].map((m) => m[1]));
    assert.ok(known.size > 100, "the glyph table was not read");
    const catalog = (await h.call("/api/mcp/catalog?orgId=wld_northwind", { token: ada })).json;
    for (const entry of [...(await providers()), ...catalog]) {
      assert.ok(known.has(entry.icon), `${entry.name}: ${entry.icon}`);
      for (const type of entry.assetTypes) assert.ok(known.has(type.icon), `${entry.name} ${type.name}: ${type.icon}`);
    }
    assert.equal(new Set(catalog.map((c: any) => c.icon)).size, catalog.length, "catalogue entries share a glyph");
  });

  it("gives an asset added from an integration its type's glyph and the provider's colour", async () => {
    const add = (body: object) => h.call("/api/scenes/scn_launch/assets", { method: "POST", token: ada, body: { description: "", ...body } });
    const repo = await add({ name: "northwind/app", type: "github/repository", externalId: "northwind/app" });
    assert.deepEqual([repo.json.icon, repo.json.color], ["folder", "8b949e"]);
    const tools = await add({ name: "Postgres", type: "mcp_postgres/server", externalId: "pg" });
    assert.deepEqual([tools.json.icon, tools.json.color], ["cylinder", "336791"]);
    const plain = await add({ name: "Notes", type: "quenro/note", externalId: "" });
    assert.deepEqual([plain.json.icon, plain.json.color], [null, null]);
  });

  it("browses a connected provider and asks for a connection elsewhere", async () => {
    assert.deepEqual((await browse("github", "repository")).items.map((i: any) => i.id), ["northwind/app", "northwind/site", "northwind/design-system"]);
    assert.deepEqual(await browse("figma", "file"), { items: [], needsConnection: true });
    assert.equal((await h.call("/api/providers/nope/browse?orgId=wld_northwind&type=x", { token: ada })).status, 404);
    assert.equal((await h.call("/api/providers/github/browse?orgId=wld_northwind&type=x", { token: ada })).status, 400);
  });

  it("creates and deletes items, answering refusals as error", async () => {
    const refused = await crud("webhook", { type: "endpoint", operation: "create", fields: { name: "Hook" } });
    assert.deepEqual(refused.json, { error: "Address is required" });
    const created = await crud("webhook", { type: "endpoint", operation: "create", fields: { url: "https://x.example" }, name: "Hook" });
    assert.equal(created.json.item.name, "Hook");
    assert.deepEqual((await browse("webhook", "endpoint")).items.map((i: any) => i.name), ["Hook"]);
    const deleted = await crud("webhook", { type: "endpoint", operation: "delete", itemId: created.json.item.id });
    assert.equal(deleted.status, 200);
    assert.deepEqual((await crud("webhook", { type: "endpoint", operation: "delete", itemId: created.json.item.id })).json.error.includes("no longer"), true);
    assert.equal((await crud("github", { type: "issues", operation: "create" })).status, 400);
  });

  it("connects an account through the sign-in page, for the signed-in user only", async () => {
    const page = (query: string) => h.call(`/auth/figma?${query}`);
    const refused = await page("orgId=wld_northwind&token=wrong&client=web");
    assert.equal(refused.status, 401);
    const answer = await page(`orgId=wld_northwind&token=${encodeURIComponent(ada)}&client=web`);
    assert.equal(answer.status, 200);
    assert.match(answer.text, /Figma connected/);
    assert.equal((await providers()).find((p: any) => p.id === "figma").connected, true);
    assert.equal((await browse("figma", "file")).needsConnection, false);
    // The user sign-in page at the same address still works without orgId.
    assert.equal((await h.call("/auth/github?client=desktop")).status, 302);
    const github = await h.call(`/auth/github?orgId=wld_northwind&token=${encodeURIComponent(ada)}&client=web`);
    assert.match(github.text, /GitHub connected/);
  });
});
