import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { setServerUrl } from "../src/api/session";
import { ProviderGlyph } from "../src/integrations/ProviderGlyph";

describe("ProviderGlyph", () => {
  it.each([
    ["a protocol-relative logo", "//cdn.example/l.png", "//cdn.example/l.png"],
    ["an absolute logo in any case", "HTTPS://cdn.example/l.png", "HTTPS://cdn.example/l.png"],
    ["a logo on the service", "/logos/gh.png", "https://svc.example/logos/gh.png"],
  ])("draws %s on its background", (_, logoUrl, src) => {
    setServerUrl("https://svc.example/");
    const { container } = render(<ProviderGlyph integration={{ id: "p", name: "GitHub", logoUrl }} size={50} />);
    const square = container.firstElementChild as HTMLElement;
    expect(container.querySelector("img")!.getAttribute("src")).toBe(src);
    expect([square.style.width, square.style.borderRadius, square.style.background]).toEqual(["50px", "11px", "rgb(255, 255, 255)"]);
  });

  it("falls back to the glyph for good once the logo fails", () => {
    const integration = { id: "p", name: "Slack", logoUrl: "/x.png", icon: "bubble.left", color: "4a154b" };
    const { container, rerender } = render(<ProviderGlyph integration={integration} size={44} />);
    fireEvent.error(container.querySelector("img")!);
    rerender(<ProviderGlyph integration={{ ...integration }} size={44} />);
    expect(container.querySelector("img")).toBeNull();
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe("21");
    expect((container.firstElementChild as HTMLElement).style.background).toBe("rgb(74, 21, 75)");
  });

  it.each([
    ["an unknown glyph", { id: "p", name: "  linear app", icon: "unicorn" }, "L"],
    ["no letter at all", { id: "p", name: "—" }, "?"],
    ["a digit first", { id: "p", name: "3d studio" }, "3"],
  ])("shows a monogram for %s", (_, integration, letter) => {
    const { container } = render(<ProviderGlyph integration={integration} size={50} />);
    const monogram = container.querySelector(".provider-glyph-monogram") as HTMLElement;
    expect([monogram.textContent, monogram.style.fontSize]).toEqual([letter, "21px"]);
  });
});
