import { describe, expect, it, vi } from "vitest";
import { readSceneCache, writeSceneCache } from "../src/api/sceneCache";

const DAY = 86_400_000;
const lru = () => JSON.parse(localStorage.getItem("quenro.scene.lru")!) as string[];

describe("scene cache", () => {
  it("reads back what was written until it is a day old", () => {
    writeSceneCache("s1", { name: "One" }, 1_000);
    expect(readSceneCache("s1", 1_000 + DAY)).toEqual({ name: "One" });
    expect(readSceneCache("s1", 1_000 + DAY + 1)).toBeNull();
    expect(localStorage.getItem("quenro.scene.s1")).not.toBeNull();
  });

  it.each([
    ["another version", { v: 2, savedAt: 0, payload: {} }],
    ["a non-number time", { v: 1, savedAt: "0", payload: {} }],
    ["broken JSON", "{"],
  ])("reads an entry with %s as none", (_label, entry) => {
    localStorage.setItem("quenro.scene.s1", typeof entry === "string" ? entry : JSON.stringify(entry));
    expect(readSceneCache("s1", 0)).toBeNull();
  });

  it("keeps the twelve most recently written scenes", () => {
    for (let i = 1; i <= 12; i++) writeSceneCache(`s${i}`, { i });
    writeSceneCache("s1", { i: 1 });
    expect(lru()).toHaveLength(12);
    expect(lru()[0]).toBe("s1");

    writeSceneCache("s13", { i: 13 });
    expect(lru()).toHaveLength(12);
    expect(lru()).not.toContain("s2");
    expect(localStorage.getItem("quenro.scene.s2")).toBeNull();
    expect(localStorage.getItem("quenro.scene.s1")).not.toBeNull();
  });

  it("ignores a recency list that is not a list of ids", () => {
    localStorage.setItem("quenro.scene.lru", JSON.stringify({ not: "a list" }));
    writeSceneCache("s1", {});
    localStorage.setItem("quenro.scene.lru", JSON.stringify(["s1", 7, null]));
    writeSceneCache("s2", {});
    expect(lru()).toEqual(["s2", "s1"]);
  });

  it("gives up the oldest scene once when storage is full", () => {
    writeSceneCache("old", { n: 1 });
    writeSceneCache("mid", { n: 2 });
    const realSet = Storage.prototype.setItem;
    let refusals = 1;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === "quenro.scene.new" && refusals-- > 0) throw new DOMException("full", "QuotaExceededError");
      realSet.call(this, key, value);
    });
    writeSceneCache("new", { n: 3 });
    expect(lru()).toEqual(["new", "mid"]);
    expect(localStorage.getItem("quenro.scene.old")).toBeNull();
    expect(readSceneCache("new")).toEqual({ n: 3 });
  });
});
