import { describe, expect, it } from "vitest";
import { cachedIntegrations, listIntegrations, prefetchIntegrations } from "../src/api/integrations";
import { useFakeService } from "./fakeService";

const service = useFakeService();

async function settle(): Promise<void> {
  for (let i = 0; i < 50 && service.seen.length < 2; i++) await new Promise((r) => setTimeout(r, 5));
  await new Promise((r) => setTimeout(r, 20));
}

describe("integrations cache", () => {
  it("keeps each successful list per world and prefetches only what is missing", async () => {
    service.on("GET", "/api/providers", { body: [{ provider: "github" }] });
    service.on("GET", "/api/mcp/catalog", { status: 500, body: "catalog down" });
    prefetchIntegrations("wld_a");
    await settle();
    expect(cachedIntegrations("wld_a")).toEqual({ providers: [{ provider: "github" }] });
    expect(service.seen.map((r) => r.path)).toEqual(expect.arrayContaining(["/api/providers?orgId=wld_a", "/api/mcp/catalog?orgId=wld_a"]));

    service.seen.length = 0;
    service.on("GET", "/api/mcp/catalog", { body: [{ id: "mcp" }] });
    prefetchIntegrations("wld_a");
    await settle();
    expect(service.seen.map((r) => r.path)).toEqual(["/api/mcp/catalog?orgId=wld_a"]);
    expect(cachedIntegrations("wld_a")).toEqual({ providers: [{ provider: "github" }], catalog: [{ id: "mcp" }] });
    expect(cachedIntegrations("wld_b")).toEqual({});
  });

  it("does not keep an answer that is not a list", async () => {
    service.on("GET", "/api/providers", { body: { not: "a list" } });
    await listIntegrations("wld_c");
    expect(cachedIntegrations("wld_c")).toEqual({});
  });
});
