import { describe, expect, it } from "vitest";
import { avatarColor, initials } from "../src/shell/avatar";
import { clampSidebarWidth, readSidebarWidth } from "../src/shell/sidebarWidth";

describe("avatar", () => {
  it.each([
    [{ name: "ada lovelace", email: "a@x" }, "AL"],
    [{ name: "  Grace   Brewster Hopper ", email: "g@x" }, "GB"],
    [{ name: "katherine", email: "k@x" }, "KA"],
    [{ name: "", email: "zed@example.com" }, "ZE"],
    [{ name: null, email: "" }, "?"],
  ])("initials of %o are %s", (user, expected) => {
    expect(initials(user)).toBe(expected);
  });

  it("derives the colour from the e-mail, else the id", () => {
    // h = 7; h = h*31 + code, mod 2^32, hue = h mod 360
    let h = 7;
    for (const ch of "ab") h = (h * 31 + ch.charCodeAt(0)) % 2 ** 32;
    expect(avatarColor({ email: "ab", id: "ignored" })).toBe(`hsl(${h % 360}, 38%, 30%)`);
    expect(avatarColor({ email: "", id: "ab" })).toBe(`hsl(${h % 360}, 38%, 30%)`);
    const long = "someone.with.a.rather.long.address@example.com";
    let big = 7n;
    for (const ch of long) big = (big * 31n + BigInt(ch.charCodeAt(0))) % 2n ** 32n;
    expect(avatarColor({ email: long, id: "" })).toBe(`hsl(${Number(big % 360n)}, 38%, 30%)`);
    // A character outside the basic plane counts with its first UTF-16 unit only.
    const astral = (7 * 31 + 0xd83d) % 360;
    expect(avatarColor({ email: "\u{1F600}", id: "" })).toBe(`hsl(${astral}, 38%, 30%)`);
  });
});

describe("sidebar width", () => {
  it.each([
    [null, 240],
    ["300", 300],
    ["180", 180],
    ["420", 420],
    ["90", 240],
    ["421", 240],
    ["wide", 240],
    ["", 240],
  ])("stored %s gives %s", (stored, width) => {
    if (stored !== null) localStorage.setItem("quenro.sidebarWidth", stored);
    expect(readSidebarWidth()).toBe(width);
  });

  it("clamps a drag to 180..420", () => {
    expect([clampSidebarWidth(100), clampSidebarWidth(300), clampSidebarWidth(900)]).toEqual([180, 300, 420]);
  });
});
