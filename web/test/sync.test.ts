import { describe, expect, it } from "vitest";
import { mergeSyncRecord, type SceneRecord, type SyncRecord } from "../src/api/sync";
import { parseRecord } from "../src/api/liveStream";

const A = { id: "a", name: "A" };
const B = { id: "b", name: "B" };
const C = { id: "c", name: "C" };
const old: SceneRecord = { assets: [A, B, C], members: [{ id: "m" }], name: "Old", state_hash: "h0" };

function record(fields: Partial<SyncRecord>): SyncRecord {
  return { v: 1, kind: "changes", head: "h1", ...fields };
}

describe("mergeSyncRecord", () => {
  it("replaces changed assets in place and drops removed ones", () => {
    const B2 = { id: "b", name: "B2" };
    const merged = mergeSyncRecord(old, record({ assets: { changed: [B2, { id: "d" }], removed: ["a"] } }));
    expect(merged.assets).toEqual([B2, C, { id: "d" }]);
    expect(merged.state_hash).toBe("h1");
    expect(old.assets).toEqual([A, B, C]);
  });

  it("starts the asset list afresh on a snapshot and keeps fields it does not bring", () => {
    const merged = mergeSyncRecord(old, record({ kind: "snapshot", assets: { changed: [C], removed: [] } }));
    expect(merged.assets).toEqual([C]);
    expect(merged.members).toEqual([{ id: "m" }]);
  });

  it("copies scene fields and replaces the lists it brings, null included", () => {
    const merged = mergeSyncRecord(old, record({
      assets: { changed: [], removed: [] },
      scene: { name: "New", description: "d" },
      members: null,
      jobs: [{ id: "j" }],
      jobCounts: { active: 1 },
      children: [{ id: "s" }],
    }));
    expect(merged).toMatchObject({ name: "New", description: "d", members: null, jobs: [{ id: "j" }], jobCounts: { active: 1 }, scenes: [{ id: "s" }] });
    expect("children" in merged).toBe(false);
  });

  it.each([
    ["no assets key", {}],
    ["null lists", { assets: { changed: null, removed: null } }],
  ])("merges a record with %s as empty asset lists", (_label, fields) => {
    expect(mergeSyncRecord(old, record(fields as Partial<SyncRecord>)).assets).toEqual([A, B, C]);
    expect(mergeSyncRecord(null, record(fields as Partial<SyncRecord>)).assets).toEqual([]);
  });

  it("refuses asset changes that are not lists", () => {
    expect(() => mergeSyncRecord(old, record({ assets: { changed: "x" as never } }))).toThrow(/not lists/);
  });
});

describe("live stream messages", () => {
  it.each([
    ["version 1", '{"v":1,"kind":"changes","head":"h","assets":{"changed":[],"removed":[]}}', true],
    ["version 2", '{"v":2,"kind":"changes","head":"h","assets":{"changed":[],"removed":[]}}', false],
    ["unparsable data", "{not json", false],
    ["a non-list change set", '{"v":1,"kind":"changes","head":"h","assets":{"changed":{}}}', false],
    ["a bare value", "1", false],
  ])("%s is taken: %s", (_label, data, taken) => {
    expect(parseRecord(data) !== null).toBe(taken);
  });
});
