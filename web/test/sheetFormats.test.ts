import { describe, expect, it } from "vitest";
import { groupResults, kindName, moveSelection, type SearchResult } from "../src/sheets/searchResults";
import { avatarHue, avatarInitials, isEmailAddress, memberSubtitle, memberTitle, wantsUserSearch } from "../src/sheets/memberFormat";
import { barWidths, dayLabel, formatCost, modelLabel, providerLabel } from "../src/sheets/usageFormat";

const result = (id: string, kind: string): SearchResult => ({ id, kind, title: id }) as SearchResult;

describe("search results", () => {
  it("groups by kind in the fixed order, keeps the service's order inside a kind and numbers the flat order", () => {
    const groups = groupResults([
      result("m1", "message"), result("a1", "asset"), result("s1", "scene"),
      result("a2", "asset"), result("x", "widget"), result("j1", "job"), result("s2", "scene"),
    ]);
    expect(groups.map((g) => [g.label, g.entries.map((e) => `${e.index}:${e.result.id}`)])).toEqual([
      ["Scenes", ["0:s1", "1:s2"]],
      ["Assets", ["2:a1", "3:a2"]],
      ["Jobs", ["4:j1"]],
      ["Messages", ["5:m1"]],
    ]);
    expect(groupResults([])).toEqual([]);
  });

  it.each([
    [0, 3, 1, 1], [2, 3, 1, 2], [0, 3, -1, 0], [2, 3, -1, 1], [0, 0, 1, 0],
  ] as const)("moves the selection from %i among %i by %i to %i", (from, count, step, to) => {
    expect(moveSelection(from, count, step)).toBe(to);
  });

  it("names each kind by its group label without the last letter", () => {
    expect(["scene", "asset", "job", "message"].map((k) => kindName(k as SearchResult["kind"]))).toEqual(["Scene", "Asset", "Job", "Message"]);
  });
});

describe("members", () => {
  it.each([
    ["lin@example.com", true],
    ["  lin@example.com ", true],
    ["a@b.c", true],
    ["lin@example", false],
    ["lin @example.com", false],
    ["@example.com", false],
    ["lin@.com", false],
    ["octocat", false],
  ])("reads %j as an e-mail address: %s", (query, expected) => {
    expect(isEmailAddress(query)).toBe(expected);
  });

  it.each([
    ["o", false], [" o ", false], ["oc", true], ["lin@example.com", false],
  ])("searches users for %j: %s", (query, expected) => {
    expect(wantsUserSearch(query)).toBe(expected);
  });

  it.each([
    [{ name: "Grace Hopper", github_username: "ghopper", email: "g@x.io", joined_at: "t" }, "Grace Hopper", "@ghopper"],
    [{ name: "", github_username: "octocat", email: null, joined_at: null, invited_at: "t" }, "octocat", "@octocat · pending"],
    [{ email: "k@x.io", invited_at: "t" }, "k@x.io", "k@x.io · pending"],
    [{ email: "k@x.io", joined_at: null, invited_at: null }, "k@x.io", "k@x.io"],
    [{}, "Unknown", ""],
  ])("shows %j as %j over %j", (member, title, subtitle) => {
    expect(memberTitle(member)).toBe(title);
    expect(memberSubtitle(member)).toBe(subtitle);
  });

  it.each([
    ["Grace Hopper", null, "GH"],
    ["octocat", null, "OC"],
    ["lin@example.com", "lin@example.com", "L"],
    ["?", null, "?"],
  ])("writes the initials of %j as %j", (fallback, email, expected) => {
    expect(avatarInitials(fallback, email)).toBe(expected);
  });

  it("hashes the key in lower case into a hue", () => {
    expect(avatarHue("Grace")).toBe(avatarHue("grace"));
    // 7·31 + 97 = 314 for "a".
    expect(avatarHue("a")).toBe(314);
  });
});

describe("usage", () => {
  it.each([
    [0.0042, "$0.0042"], [0, "$0.0000"], [0.01, "$0.01"], [12.5, "$12.50"], [1234.567, "$1234.57"],
  ])("formats %f dollars as %s", (dollars, text) => {
    expect(formatCost(dollars)).toBe(text);
  });

  it.each([
    ["2024-05-02", "May 2"],
    ["2024-05-02T23:30:00-08:00", "May 2"],
    ["last week", "last week"],
  ])("labels the day %j as %j", (text, label) => {
    expect(dayLabel(text, "en-US")).toBe(label);
  });

  it("draws bars against the largest shown cost, at least 2% wide", () => {
    expect(barWidths([4, 2, 0])).toEqual([100, 50, 2]);
    expect(barWidths([0, 0])).toEqual([2, 2]);
  });

  it("names providers and models as the sheet shows them", () => {
    expect(providerLabel("anthropic")).toBe("Anthropic");
    expect(modelLabel("anthropic/claude-sonnet")).toBe("claude-sonnet");
    expect(modelLabel("gpt-4o")).toBe("gpt-4o");
  });
});
