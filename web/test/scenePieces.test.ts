import { describe, expect, it } from "vitest";
import { mergeSyncRecord, type SceneRecord } from "../src/api/sync";
import { formatCompactAge } from "../src/grid/formatCompactAge";
import { openAddress, safeAddress } from "../src/grid/safeLink";
import { isDarkColor, tileColor } from "../src/grid/tileColor";
import { cutText, tileSubtitle } from "../src/grid/tileText";
import { defaultAnchorName, namedAnchors, sameAnchor, toggleAnchor, type Anchor } from "../src/scene/anchors";
import { reorderScene } from "../src/scene/sceneEdits";
import { jobStats, scheduleFields, shownJobs, visibleAssets } from "../src/scene/sceneRecord";
import { deleteQuestion, scheduleEditOf } from "../src/scene/useScheduleActions";
import { publicAssets, readPublicScene, shareTokenFromPath, staleHead } from "../src/start/publicScene";

describe("anchors", () => {
  it.each([
    [0, "A"], [25, "Z"], [26, "AA"], [27, "AB"], [51, "AZ"], [52, "BA"], [701, "ZZ"], [702, "AAA"],
  ])("position %i is named %s", (n, name) => {
    expect(defaultAnchorName(n)).toBe(name);
  });

  it.each([
    [{ asset_id: "a" }, { asset_id: "a", anchor: "" }, true],
    [{ asset_id: "a", anchor: "row[1]" }, { asset_id: "a", anchor: "row[1]" }, true],
    [{ asset_id: "a", anchor: "row[1]" }, { asset_id: "a" }, false],
    [{ asset_id: "a" }, { asset_id: "b" }, false],
  ])("%j and %j are the same entry: %s", (a, b, same) => {
    expect(sameAnchor(a, b)).toBe(same);
  });

  it("keeps names when an entry leaves and names the next one by the selection's length", () => {
    let selection: Anchor[] = [];
    for (const asset_id of ["a", "b", "c"]) selection = toggleAnchor(selection, { asset_id });
    expect(selection.map((e) => e.name)).toEqual(["A", "B", "C"]);
    selection = toggleAnchor(selection, { asset_id: "a" });
    expect(selection.map((e) => [e.asset_id, e.name])).toEqual([["b", "B"], ["c", "C"]]);
    selection = toggleAnchor(selection, { asset_id: "d", anchor: "row[x]" });
    expect(selection.at(-1)).toEqual({ asset_id: "d", anchor: "row[x]", name: "C" });
    expect(toggleAnchor([], { asset_id: "e", name: "Mine" })[0]!.name).toBe("Mine");
    expect(namedAnchors([{ asset_id: "x", name: "" }, { asset_id: "y", name: "Q" }]).map((e) => e.name)).toEqual(["A", "Q"]);
  });
});

const asset = (id: string, view_config?: Record<string, unknown>, type = "quenro/note") => ({ id, type, view_config });

describe("reorder", () => {
  it.each([
    [
      "moving the last tile to the front renumbers and sends every tile that moved",
      [asset("a", { sort_order: 0 }), asset("b", { sort_order: 1 }), asset("c", { sort_order: 2, widget_size: 4 })],
      ["c", "a", "b"],
      ["a", "b", "c"],
    ],
    ["an asset without an order is sent even at position 0", [asset("a"), asset("b", { sort_order: 1 })], ["a", "b"], ["a"]],
    [
      "moving the second tile to the front sends only the two that changed",
      [asset("a", { sort_order: 0 }), asset("b", { sort_order: 1 }), asset("c", { sort_order: 2 })],
      ["b", "a", "c"],
      ["a", "b"],
    ],
    ["an unchanged order sends nothing", [asset("a", { sort_order: 0 }), asset("b", { sort_order: 1 })], ["a", "b"], []],
  ])("%s", (_, assets, order, sent) => {
    const { scene, updates } = reorderScene({ assets }, order);
    expect(updates.map((u) => u.asset_id)).toEqual(sent);
    for (const id of order) {
      const next = scene.assets!.find((a) => a.id === id)!;
      expect(next.view_config).toMatchObject({ sort_order: order.indexOf(id) });
    }
    // Every other view key travels with the new order.
    for (const update of updates) {
      const before = assets.find((a) => a.id === update.asset_id)!.view_config;
      expect(update.view_config).toEqual({ ...before, sort_order: order.indexOf(update.asset_id) });
    }
  });

  it("leaves assets that the order does not name alone", () => {
    const { scene, updates } = reorderScene({ assets: [asset("a", { sort_order: 5 }), asset("z", { sort_order: 9 })] }, ["a"]);
    expect(updates).toEqual([{ asset_id: "a", view_config: { sort_order: 0 } }]);
    expect(scene.assets![1]!.view_config).toEqual({ sort_order: 9 });
  });
});

describe("the pane's record", () => {
  const scene: SceneRecord = {
    assets: [
      asset("late", { sort_order: 3 }),
      asset("none1"),
      asset("runner", {}, "quenro/runner"),
      asset("sched", {}, "quenro/schedule"),
      asset("early", { sort_order: 1 }),
      asset("none2"),
    ],
    jobs: [
      { id: "j1", status: "running" },
      { id: "j2", status: "completed" },
      { id: "j3", status: "failed" },
      { id: "def", status: "running", schedule: { cron: "0 9 * * *" } },
    ],
  };

  it("shows visible assets by order, unordered ones after in record order, hidden types never", () => {
    expect(visibleAssets(scene).map((a) => a.id)).toEqual(["early", "late", "none1", "none2"]);
  });

  it.each([
    ["counts from the jobs shown", undefined, { open: 1, done: 2, blocked: 0, activity: 0 }],
    ["the service's counts win", { open: 7, done: 3, blocked: 2, activity: 4 }, { open: 7, done: 3, blocked: 2, activity: 4 }],
    ["a missing count falls back", { blocked: 1 }, { open: 1, done: 2, blocked: 1, activity: 0 }],
  ])("%s", (_, jobCounts, stats) => {
    expect(shownJobs(scene).map((j) => j.id)).toEqual(["j1", "j2", "j3"]);
    expect(jobStats({ ...scene, jobCounts })).toEqual(stats);
  });

  it("merges a live change into the record the pane shows", () => {
    const merged = mergeSyncRecord(scene, { v: 1, kind: "changes", head: "h2", assets: { changed: [asset("early", { sort_order: 9 })], removed: ["late"] } });
    expect(visibleAssets(merged).map((a) => a.id)).toEqual(["early", "none1", "none2"]);
    expect(merged.state_hash).toBe("h2");
  });

  it.each([
    [{ prompt: "p", cron: "0 9 * * 1", enabled: false, anchors: [{ asset_id: "a", name: "A" }], run_as: "me" },
      { prompt: "p", schedule: { cron: "0 9 * * 1", enabled: false, anchors: [{ asset_id: "a", name: "A" }], run_as: "me" } }],
    ['{"prompt":"q","interval_seconds":900}', { prompt: "q", schedule: { interval_seconds: 900, enabled: true } }],
    ["not json", { prompt: "", schedule: { enabled: true } }],
    [undefined, { prompt: "", schedule: { enabled: true } }],
  ])("a schedule with fields %j is edited as %j", (fields, edit) => {
    const schedule = { id: "ast_schedule_s1", type: "quenro/schedule", name: "Digest", external_id: "s1", fields };
    expect(scheduleEditOf(schedule, "s1")).toEqual({ jobId: "s1", title: "Digest", ...edit });
    expect(typeof scheduleFields(schedule)).toBe("object");
  });

  it("asks before deleting a schedule", () => {
    expect(deleteQuestion({ id: "x", name: "Nightly digest" })).toBe('Delete "Nightly digest"? This stops all future runs.');
  });
});

describe("tile texts", () => {
  it.each([
    ["Inbox: 12 unread", "Inbox", "12 unread"],
    ["inbox", "Inbox", null],
    ["  INBOX   zero ", "inbox zero", null],
    ["Inbox — 3 new", "Inbox", "— 3 new"],
    ["Inbox / Work", "Inbox", "Work"],
    ["★ Launch: soon", "Launch", "soon"],
    ["Sales pipeline", "", "Sales pipeline"],
    ["Totally different", "Inbox", "Totally different"],
    ["   ", "Inbox", null],
  ])("%j under the name %j gives %j", (text, name, subtitle) => {
    expect(tileSubtitle(text, name)).toBe(subtitle);
  });

  it.each([
    ["short", 10, "short"],
    ["a".repeat(12), 10, "a".repeat(10) + "…"],
    ["first part\n\nsecond part", 14, "first part…"],
    ["first part\n\nsecond part", 20, "first part\n\nsecond p…"],
    ["ab\n\ncdefghijklmnop", 12, "ab\n\ncdefghij…"],
  ])("%j cut to %i is %j", (text, n, cut) => {
    expect(cutText(text, n)).toBe(cut);
  });

  it.each([
    [{ id: "1", color: "0f9d58" }, "#0f9d58"],
    [{ id: "1", color: "#abc" }, "#abc"],
    [{ id: "1", color: "red" }, tileColor({ id: "1" })],
    [{ id: "1", name: "" }, "#ffd60a"],
    [{ id: "1", name: "a" }, "#ff375f"],
    [{ id: "1", name: "ab" }, "#34c759"],
  ])("the tile colour of %j is %s", (a, colour) => {
    expect(tileColor(a)).toBe(colour);
  });

  it.each([
    ["#202024", true], ["#0f9d58", false], ["#abc", false], ["#333333", true], ["#ffffff", false],
  ])("%s is dark: %s", (colour, dark) => {
    expect(isDarkColor(colour)).toBe(dark);
  });

  const now = Date.parse("2025-06-15T12:00:00Z");
  it.each([
    ["2025-06-15T11:59:30Z", "now"],
    ["2025-06-16T12:00:00Z", "now"],
    ["2025-06-15T11:15:00Z", "45m"],
    ["2025-06-15T02:00:00Z", "10h"],
    ["2025-06-12T12:00:00Z", "3d"],
    ["2025-06-01T12:00:00Z", "2w"],
    ["yesterday-ish", "yesterday-ish"],
    ["1", "1"],
    ["1990-01-01", new Date(Date.parse("1990-01-01")).toLocaleDateString(undefined, { month: "short", day: "numeric" })],
  ])("%s is %s", (text, age) => {
    expect(formatCompactAge(text, now)).toBe(age);
  });
});

describe("addresses a tile opens", () => {
  it.each([
    ["https://example.com/a", "https://example.com/a"],
    [" http://example.com ", "http://example.com"],
    ["mailto:ada@example.com", "mailto:ada@example.com"],
    ["javascript:alert(1)", null],
    ["JavaScript:alert(1)", null],
    ["data:text/html,<b>x</b>", null],
    ["file:///etc/passwd", null],
    ["quenro://app/index.html", null],
    ["/relative/path", null],
    ["", null],
    [42, null],
  ])("%j is offered as %j", (candidate, offered) => {
    expect(safeAddress(candidate)).toBe(offered);
  });

  it.each([
    [{ widget_data: { html_url: "https://a.example", url: "https://b.example" }, external_url: "https://c.example" }, "https://a.example"],
    [{ external_url: "https://c.example", external_id_url: "https://d.example" }, "https://c.example"],
    [{ widget_data: { share_url: "https://e.example", url: "https://f.example" } }, "https://e.example"],
    // An unsafe first address is not passed over for a later one.
    [{ external_url: "javascript:void(0)", external_id_url: "https://d.example" }, null],
    [{}, null],
  ])("asset %j opens %j", (fields, address) => {
    expect(openAddress({ id: "a", ...fields })).toBe(address);
  });
});

describe("public page", () => {
  it("keeps only what the link shares, hides machinery and accounts, and sorts by order", () => {
    const assets = publicAssets([
      { id: "b", type: "x/y", name: "B", viewConfig: { sort_order: 2 }, icon: "star", color: "ff0000", fields: { secret: 1 } },
      { id: "acct", type: "quenro/account", name: "Me" },
      { id: "run", type: "quenro/runner" },
      { id: "n", type: "x/y", name: "No order" },
      { id: "a", type: "x/y", name: "A", externalUrl: "https://a.example", viewConfig: { sort_order: 1 }, widgetData: { type: "metric" } },
      "not an object",
    ]);
    expect(assets.map((a) => a.id)).toEqual(["a", "b", "n"]);
    expect(assets[0]).toEqual({
      id: "a", type: "x/y", name: "A", description: undefined, health: undefined, external_url: "https://a.example",
      view_config: { sort_order: 1 }, widget_data: { type: "metric" },
    });
    expect(assets[1]).not.toHaveProperty("icon");
    expect(assets[1]).not.toHaveProperty("fields");
  });

  it.each([
    [{ id: "s", name: "S", assets: [] }, "", false, false],
    [{ id: "s", name: "S", assets: [], live: true }, "?preview=1", true, true],
    [{ id: "s", name: "S", preview: true }, "?preview=0", false, true],
  ])("%j at %s is live %s, preview %s", (data, query, live, preview) => {
    expect(readPublicScene(data, query)).toMatchObject({ live, preview });
  });

  it.each([
    ["/share/tok123", "tok123"], ["/share/tok123/", "tok123"], ["/", null],
  ])("the share token of %s is %s", (path, token) => {
    expect(shareTokenFromPath(path)).toBe(token);
  });

  it("reloads only when the head changes from the first one seen", () => {
    let first: string | null = null;
    const seen = ['{"stateHash":"h1"}', "not json", '{"other":1}', '{"stateHash":"h1"}', '{"stateHash":"h2"}'].map((data) => {
      const result = staleHead(first, data);
      first = result.first;
      return result.stale;
    });
    expect(seen).toEqual([false, false, false, false, true]);
  });
});
