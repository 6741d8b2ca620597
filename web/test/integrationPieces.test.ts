import { describe, expect, it } from "vitest";
import type { Integration } from "../src/api/integrations";
import type { CreateDef, FieldDef } from "../src/api/integrationTypes";
import { assetFromItem, deleteLabel, fillAdded, flowKind, initialValues, isVisible, methodWords, signInProvider } from "../src/integrations/createFlow";
import { filterItems, gridEntries, isDimmed } from "../src/integrations/providerMatch";

const entry = (id: string, more: Partial<Integration> = {}): Integration => ({ id, name: id.toUpperCase(), ...more });

describe("provider grid", () => {
  const github = entry("github", { name: "GitHub", assetTypes: [{ id: "repo", name: "Repositories" }] });
  const sheets = entry("google_sheets", { name: "Google Sheets" });

  it.each([
    ["", ["github", "google_sheets"]],
    ["  GIT ", ["github"]],
    ["google_", ["google_sheets"]],
    ["reposit", ["github"]],
    ["nothing", []],
  ])("matches %j by name, id or asset type name", (search, ids) => {
    expect(gridEntries([github, sheets], [], search).integrations.map((i) => i.id)).toEqual(ids);
  });

  it("previews 60 catalogue entries as 60+ and shows every match with its count while searching", () => {
    const catalog = Array.from({ length: 75 }, (_, i) => entry(`mcp_${i}`, { name: `Tool ${i}` }));
    const preview = gridEntries([], catalog, "");
    expect([preview.catalog.length, preview.catalogCount]).toEqual([60, "60+"]);
    const searching = gridEntries([], catalog, "tool");
    expect([searching.catalog.length, searching.catalogCount]).toEqual([75, "75"]);
  });

  it.each([
    [4, { requiresConnection: true, connected: false }, false],
    [5, { requiresConnection: true, connected: false }, true],
    [5, { requiresConnection: true, connected: true }, false],
    [5, { requiresConnection: false, connected: false }, false],
  ])("with %i connected dims %j: %s", (count, flags, dimmed) => {
    expect(isDimmed(entry("x", flags), count)).toBe(dimmed);
  });

  it("filters items by name or description", () => {
    const items = [{ id: "1", name: "northwind/app", description: "Mobile" }, { id: "2", name: "site", description: "Marketing SITE" }, { id: "3", name: "x" }];
    expect(filterItems(items, " site ").map((i) => i.id)).toEqual(["2"]);
    expect(filterItems(items, "MOBILE").map((i) => i.id)).toEqual(["1"]);
    expect(filterItems(items, "")).toHaveLength(3);
  });
});

describe("create flow", () => {
  const oauthField: FieldDef = { id: "acct", type: { kind: "oauth", provider: "google", service: "drive" } };

  it.each<[CreateDef, string]>([
    [{}, "form"],
    [{ method: "form", fields: [{ id: "n", type: { kind: "text" } }] }, "form"],
    [{ method: "form", fields: [oauthField] }, "connect"],
    [{ method: "oauth" }, "connect"],
    [{ method: "device_code" }, "unsupported"],
    [{ method: "qr_scan" }, "unsupported"],
    [{ method: "magic" }, "form"],
  ])("opens %j as %s", (create, kind) => {
    expect(flowKind(create)).toBe(kind);
  });

  it("writes the method with its first underscore as a blank", () => {
    expect([methodWords("qr_scan"), methodWords("device_code"), methodWords("a_b_c")]).toEqual(["qr scan", "device code", "a b_c"]);
  });

  it.each<[CreateDef, Partial<Integration>, string]>([
    [{ oauthProvider: "slack-v2", fields: [oauthField] }, { oauthProvider: "slack" }, "slack-v2"],
    [{ fields: [oauthField] }, { oauthProvider: "slack" }, "google"],
    [{}, { oauthProvider: "slack" }, "slack"],
    [{}, {}, "prov"],
  ])("signs %j of %j in at %s", (create, more, provider) => {
    expect(signInProvider(create, entry("prov", more))).toBe(provider);
  });

  it("starts fields at their defaults, switches off, and shows a field only while its condition holds", () => {
    const fields: FieldDef[] = [
      { id: "n", type: { kind: "text" } },
      { id: "retries", defaultValue: 3, type: { kind: "number" } },
      { id: "on", type: { kind: "boolean" } },
      { id: "preset", defaultValue: true, type: { kind: "boolean" } },
      { id: "extra", visibleWhen: { field: "on", value: "true" }, type: { kind: "code" } },
      { id: "blank", visibleWhen: { field: "n", value: "" }, type: { kind: "text" } },
    ];
    const values = initialValues(fields);
    expect(values).toEqual({ retries: 3, on: false, preset: true });
    expect(fields.filter((f) => isVisible(f, values)).map((f) => f.id)).toEqual(["n", "retries", "on", "preset", "blank"]);
    const changed = { ...values, on: true, n: "hook" };
    expect(fields.filter((f) => isVisible(f, changed)).map((f) => f.id)).toEqual(["n", "retries", "on", "preset", "extra"]);
  });

  it("makes the scene asset from an item, carrying account and metadata only when present", () => {
    const type = { id: "repository", name: "Repositories" };
    expect(assetFromItem(entry("github"), type, { id: "nw/app", name: "nw/app", accountId: "acc", metadata: { stars: 3 } }))
      .toEqual({ name: "nw/app", type: "github/repository", externalId: "nw/app", accountId: "acc", metadata: { stars: 3 } });
    expect(assetFromItem(entry("github"), type, { id: "nw/x", name: "x" })).toEqual({ name: "x", type: "github/repository", externalId: "nw/x" });
  });

  it("fills the added map from the scene's assets of the shown type, keeping what it holds", () => {
    const assets = [
      { id: "ast_1", type: "github/repository", external_id: "nw/app" },
      { id: "ast_2", type: "github/issues", external_id: "nw/app#1" },
      { id: "ast_3", type: "github/repository", external_id: null },
      { id: "ast_4", type: "github/repository", external_id: "nw/site" },
    ];
    const held = new Map([["nw/site", "ast_own"]]);
    expect([...fillAdded(held, assets, "github/repository")]).toEqual([["nw/site", "ast_own"], ["nw/app", "ast_1"]]);
    const full = fillAdded(held, assets, "github/repository");
    expect(fillAdded(full, assets, "github/repository")).toBe(full);
  });

  it.each([
    ["Disconnect this repository?", "Disconnect"],
    ["This will DISCONNECT the inbox", "Disconnect"],
    ["Delete forever?", "Delete"],
    [undefined, "Delete"],
  ])("labels the delete entry for %j as %s", (confirm, label) => {
    expect(deleteLabel(confirm)).toBe(label);
  });
});
