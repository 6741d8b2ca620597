import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Glyph, glyphMarkup, hasGlyph, typeInitials } from "../src/ui/glyphs/glyphs";
import { GLYPH_MARKUP } from "../src/ui/glyphs/glyphTable";

// The names the service hands out as icons; each must draw.
const NAMES = `chevron.down, chevron.left.forwardslash.chevron.right, terminal, server.rack, doc.text.fill, doc.text, doc.fill, doc, arrow.triangle.branch, apple.logo, iphone, ipad, macwindow, desktopcomputer, chart.bar, chart.line.uptrend.xyaxis, chart.pie, tablecells, cylinder, envelope, envelope.fill, paperplane, paperplane.fill, bubble.left, bubble.left.fill, number, phone, phone.fill, video, checkmark.circle.fill, checkmark.circle, xmark.circle.fill, xmark.circle, exclamationmark.circle.fill, exclamationmark.circle, exclamationmark.triangle.fill, bubble.left.and.bubble.right, megaphone, bell, cube, cube.fill, folder.fill, folder, pin, pin.fill, briefcase.fill, briefcase, shippingbox, arrow.up.bin.fill, star.fill, star, heart.fill, flag.fill, bolt.fill, bolt, bolt.horizontal, flame.fill, flame, diamond, diamond.fill, airplane, map.fill, mappin.circle.fill, building.2.fill, building.fill, building, building.columns.fill, leaf, globe, sun.max, moon, moon.stars, moon.stars.fill, water.waves, wind, pawprint.fill, hare, hare.fill, film.fill, popcorn.fill, music.note, cart.fill, bag.fill, creditcard.fill, dollarsign.circle.fill, banknote, chart.line.uptrend.xyaxis.circle, house.fill, house, bed.double.fill, flask.fill, atom, microscope, brain, brain.head.profile, brain.filled.head.profile, cpu.fill, cpu, circle.hexagonpath, circle.hexagonpath.fill, sparkle.magnifyingglass, square.stack.3d.up, square.stack.3d.up.fill, eye, eye.fill, figure.stairs, rectangle.on.rectangle, photo.on.rectangle.angled, book.fill, graduationcap.fill, newspaper.fill, lock.fill, shield.checkered, person.fill, person.2.fill, person.3.fill, person.crop.circle.fill, person.circle.fill, circle.fill, square.fill, magnifyingglass, wrench, wrench.and.screwdriver, wrench.and.screwdriver.fill, stethoscope, hammer, arrow.triangle.2.circlepath, arrow.clockwise, arrow.triangle.merge, arrow.triangle.pull, arrow.up.circle.fill, clock.arrow.circlepath, cylinder.fill, gearshape, gearshape.fill, sparkles, sparkle, rays, function, play.fill, network, app.connected.to.app.below.fill, link.circle.fill, dollarsign.square, building.2, building.columns, cart, doc.plaintext, doc.text.below.ecg, doc.text.magnifyingglass, envelope.badge, flag, flask, gearshape.2, list.bullet, person.2, person.badge.clock, person.crop.square.filled.and.at.rectangle, shippingbox.and.arrow.backward, shippingbox.and.arrow.forward, tray.and.arrow.down, arrow.left.arrow.right.square, message, laptopcomputer, paintbrush.pointed, antenna.radiowaves.left.and.right, phone.bubble.fill, calendar, mic.circle, snowflake, chart.bar.doc.horizontal, cube.transparent, play.rectangle.fill, cross.case.fill, list.bullet.rectangle, shippingbox.fill, printer, cloud, cloud.fill, gpu, pencil.tip.crop.circle, tablecells.fill, doc.richtext.fill, phone.badge.waveform, phone.connection, bell.badge, bell.fill, chart.xyaxis.line, chart.bar.xaxis.ascending, externaldrive, externaldrive.fill, arrowtriangle.right.fill, book, book.closed, paintbrush.pointed.fill, shield, waveform, waveform.circle.fill, tray.2, tray, terminal.fill, cylinder.split.1x2, doc.text.viewfinder, photo.artframe, ladybug, macwindow.on.rectangle, ant, creditcard, play.circle, text.bubble, clock.arrow.2.circlepath, rectangle.stack, circle.grid.2x2, eye.slash`.split(", ");

describe("glyphs", () => {
  it("has exactly the named set, each with a drawing", () => {
    expect(new Set(GLYPH_MARKUP.keys())).toEqual(new Set(NAMES));
    expect(NAMES).toHaveLength(214);
    for (const name of NAMES) expect(glyphMarkup(name)).toMatch(/^</);
  });

  it("draws every glyph name the app itself writes", () => {
    const missing = appGlyphNames().filter((site) => !hasGlyph(site.split(": ")[1]));
    expect(missing).toEqual([]);
  });

  it.each([
    ["Folder.Fill", "folder.fill"],
    ["star.circle", "star"],
    ["bell.badge.plus", "bell"],
    ["doc.slash", "doc"],
    ["person.2.fill", "person.2.fill"],
  ])("finds %s as %s", (name, found) => {
    expect(glyphMarkup(name)).toBe(GLYPH_MARKUP.get(found));
  });

  it.each(["person.badge.plus", "unicorn", "", null])("has none for %s", (name) => {
    expect(glyphMarkup(name)).toBeNull();
    expect(hasGlyph(name)).toBe(false);
  });

  it("draws the four squares for a name outside the table", () => {
    const { container } = render(<Glyph name="unicorn" size={20} />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe("20");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect([...svg.querySelectorAll("rect")].map((r) => `${r.getAttribute("x")},${r.getAttribute("y")}`)).toEqual([
      "4,4", "14,4", "4,14", "14,14",
    ]);
  });

  it.each([
    ["google_docs/document", "GO"],
    ["quenro/note", "QU"],
    ["/x", "?"],
    [undefined, "?"],
  ])("type %s has initials %s", (type, initials) => {
    expect(typeInitials(type)).toBe(initials);
  });
});

// Where the app names a glyph in its own source: a Glyph's name, a menu item's
// icon, or an icon/glyph field or variable. Of the text there, only the
// literals that can be the value count (first, or after ? : || ??), so a
// comparison such as `=== "string"` is not taken for a name.
const SITES = [/<Glyph(?:Svg)?\b[^>]*?\bname=(\{[^}]*\}|"[^"]*")/g, /\b(?:icon|glyph|icon_name)\s*[:=]\s*([^,;\n}]+)/g];
const VALUE_LITERAL = /(?:^|[{?:]|\|\||\?\?)\s*"([^"]+)"/g;

function appGlyphNames(): string[] {
  const root = join(__dirname, "../src");
  const files = (readdirSync(root, { recursive: true }) as string[]).filter(
    (f) => /\.tsx?$/.test(f) && !/\.test\.tsx?$/.test(f),
  );
  const found: string[] = [];
  for (const file of files) {
    const text = readFileSync(join(root, file), "utf8");
    for (const site of SITES) {
      for (const [, value] of text.matchAll(site)) {
        for (const [, name] of value.matchAll(VALUE_LITERAL)) found.push(`${file}: ${name}`);
      }
    }
  }
  expect(found.length).toBeGreaterThan(20);
  return found;
}
