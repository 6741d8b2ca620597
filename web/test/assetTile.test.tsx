import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { SceneAsset } from "../src/grid/asset";
import { AssetTile } from "../src/grid/AssetTile";
import { TileMenu } from "../src/grid/TileMenu";
import type { TileSizeName } from "../src/grid/tileSizes";

const asset = (fields: Partial<SceneAsset> = {}): SceneAsset => ({
  id: "ast_1",
  type: "github/issues",
  name: "Launch blockers",
  description: "Launch blockers: 3 open",
  icon: "ladybug",
  health: "warning",
  ...fields,
});

describe("tile views", () => {
  it.each<[TileSizeName, boolean, boolean]>([
    // size, shows the subtitle, carries the menu
    ["icon", false, false],
    ["row", true, false],
    ["small", false, false],
    ["medium", true, true],
    ["large", true, true],
    ["xlarge", true, true],
  ])("%s: subtitle %s, menu %s", (size, subtitle, menu) => {
    const { container } = render(<AssetTile asset={asset()} size={size} onRemove={() => {}} />);
    const tile = container.querySelector(".wt")!;
    expect(tile.className).toContain(`wt-${size}`);
    expect(tile.getAttribute("data-asset-id")).toBe("ast_1");
    expect(screen.getByRole("button", { name: "Launch blockers" })).toBeTruthy();
    expect(container.querySelector(".wt-subtitle")?.textContent ?? null).toBe(subtitle ? "3 open" : null);
    expect(container.querySelector(".wt-menu-slot") !== null).toBe(menu);
    expect(container.querySelector(".wt-health-warning") !== null).toBe(size !== "icon");
  });

  it("an icon tile keeps its name as the tooltip and a monogram where there is no glyph", () => {
    const { container } = render(<AssetTile asset={asset({ icon: null, type: "docusign/envelopes" })} size="icon" />);
    expect(container.querySelector(".wt-icon-view")!.getAttribute("title")).toBe("Launch blockers");
    expect(container.querySelector(".wt-initials")!.textContent).toBe("DO");
  });

  it.each([
    ["hide_title set", { view_config: { hide_title: true } }, false],
    ["self-titled widget data", { widget_data: { self_titled: true } }, false],
    ["hide_title false wins over self-titled data", { view_config: { hide_title: false }, widget_data: { self_titled: true } }, true],
  ])("%s: the head shows %s", (_, fields, head) => {
    const { container } = render(<AssetTile asset={asset(fields)} size="medium" />);
    expect(container.querySelector(".wt-head") !== null).toBe(head);
  });

  it("shows the whole-widget anchor's badge and hides the menu when read-only", () => {
    const { container } = render(
      <AssetTile asset={asset()} size="large" readOnly selectMode anchors={[{ asset_id: "ast_1", name: "B" }]} />,
    );
    expect(container.querySelector(".wt")!.className).toContain("wt-anchored");
    expect(container.querySelector(".wt-anchor-badge")!.textContent).toBe("B");
    expect(container.querySelector(".wt-menu-slot")).toBeNull();
  });

  it("opens by click, Enter and Space, but not in select mode", () => {
    const onClick = vi.fn();
    const { rerender } = render(<AssetTile asset={asset()} size="small" onClick={onClick} />);
    const surface = screen.getByRole("button", { name: "Launch blockers" });
    fireEvent.click(surface);
    fireEvent.keyDown(surface, { key: "Enter" });
    fireEvent.keyDown(surface, { key: " " });
    fireEvent.keyDown(surface, { key: "a" });
    expect(onClick).toHaveBeenCalledTimes(3);
    rerender(<AssetTile asset={asset()} size="small" onClick={onClick} selectMode />);
    fireEvent.click(screen.getByRole("button", { name: "Launch blockers" }));
    expect(onClick).toHaveBeenCalledTimes(3);
  });
});

function openMenu(props: Partial<Parameters<typeof TileMenu>[0]> & { asset: SceneAsset }) {
  render(<TileMenu size="medium" {...props} />);
  fireEvent.click(screen.getByRole("button", { name: "More" }));
  return screen.getByRole("menu");
}

const labels = (menu: HTMLElement) => [...menu.querySelectorAll('[role^="menuitem"]')].map((item) => item.textContent);

describe("tile menu", () => {
  it("offers only the items whose actions are given, in order", () => {
    const menu = openMenu({
      asset: asset({ external_url: "https://github.com/x/y/issues", updated_at: new Date(Date.now() - 3 * 3_600_000).toISOString() }),
      onResize: () => {},
      onToggleHideTitle: () => {},
      onToggleShareLink: () => {},
      onRemove: () => {},
      onToggleInteractive: () => {},
    });
    expect(labels(menu)).toEqual([
      "Updated 3h ago", "Open in Browser", "Copy Link",
      "icon1×1", "row4×1", "small2×2", "medium4×2", "large4×4", "xlarge8×4",
      "Hide Title", "Hide from Share Link", "Remove from scene",
    ]);
    expect(within(menu).getByRole("menuitemradio", { name: /medium/ }).getAttribute("aria-checked")).toBe("true");
  });

  it("offers nothing to open or copy for an address that is not http, https or mailto", () => {
    const menu = openMenu({ asset: asset({ external_url: "javascript:alert(document.cookie)" }) });
    expect(labels(menu)).toEqual([]);
  });

  it("opens the address without opener, and copies it", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const menu = openMenu({ asset: asset({ external_url: "mailto:ada@example.com" }) });
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Copy Link" }));
    expect(writeText).toHaveBeenCalledWith("mailto:ada@example.com");
    expect(await within(menu).findByRole("menuitem", { name: "Copied" })).toBeTruthy();
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Open in Browser" }));
    expect(open).toHaveBeenCalledWith("mailto:ada@example.com", "_blank", "noopener,noreferrer");
    expect(screen.queryByRole("menu")).toBeNull();
    open.mockRestore();
  });

  it.each([
    ["Hide Title", "onToggleHideTitle", asset(), true, true],
    ["Show Title", "onToggleHideTitle", asset({ view_config: { hide_title: true } }), false, true],
    ["Hide from Share Link", "onToggleShareLink", asset(), true, false],
    ["Show on Share Link", "onToggleShareLink", asset({ layer_slug: "private" }), false, false],
    ["Interactive", "onToggleInteractive", asset({ type: "quenro/webview" }), true, true],
  ] as const)("%s calls %s with %s; the menu stays open: %s", (label, action, target, value, staysOpen) => {
    const spy = vi.fn();
    const menu = openMenu({ asset: target, [action]: spy });
    fireEvent.click(within(menu).getByRole(label === "Interactive" ? "menuitemcheckbox" : "menuitem", { name: label }));
    expect(spy).toHaveBeenCalledWith(target, value);
    expect(screen.queryByRole("menu") !== null).toBe(staysOpen);
  });

  it("resizes and removes, closing first; Escape and a press outside close it", () => {
    const onResize = vi.fn();
    const onRemove = vi.fn();
    let menu = openMenu({ asset: asset(), onResize, onRemove });
    fireEvent.click(within(menu).getByRole("menuitemradio", { name: /xlarge/ }));
    expect(onResize).toHaveBeenCalledWith(expect.objectContaining({ id: "ast_1" }), "xlarge");
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "More" }));
    menu = screen.getByRole("menu");
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Remove from scene" }));
    expect(onRemove).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "More" }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "More" }));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("on a tile, a press on the menu never reaches the tile", () => {
    const onPointerDown = vi.fn();
    render(
      <div onPointerDown={onPointerDown} onClick={onPointerDown}>
        <TileMenu asset={asset()} size="medium" onTile />
      </div>,
    );
    fireEvent.pointerDown(screen.getByRole("button", { name: "More" }));
    fireEvent.click(screen.getByRole("button", { name: "More" }));
    expect(onPointerDown).not.toHaveBeenCalled();
  });
});
