import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { DemoShell } from "../src/start/DemoShell";
import { FULL_DEMO_SCENE } from "../src/start/demoScenes";
import { isWebWidget } from "../src/widgets/webWidget";

describe("demo mode", () => {
  it.each([
    ["/?demo=1", "Product launch", true],
    ["/?demo=1&empty=1", "Fresh start", true],
    ["/?demo=1&bare", "Product launch", false],
    ["/?demo=1&empty=1&bare=", "Fresh start", false],
  ])("%s shows %s, with the sidebar and drawer button: %s", (address, sceneName, withShell) => {
    window.history.replaceState(null, "", address);
    const { container } = render(<DemoShell />);
    expect(container.querySelector(".scene-pane-title")?.textContent).toBe(sceneName);
    expect(screen.queryByLabelText("Sidebar") !== null).toBe(withShell);
    expect(screen.queryByRole("button", { name: "Show scenes" }) !== null).toBe(withShell);
    if (withShell) {
      const active = container.querySelector(".scene-row.current .scene-row-name")?.textContent ?? null;
      expect(active).toBe(sceneName === "Product launch" ? sceneName : null);
    }
  });

  it("opens and closes the drawer, and Ctrl+K opens the search sheet through the address", () => {
    window.history.replaceState(null, "", "/?demo=1");
    const { container } = render(<DemoShell />);
    const shell = container.querySelector(".app-shell")!;
    fireEvent.click(screen.getByRole("button", { name: "Show scenes" }));
    expect(shell.className).toContain("drawer-open");
    fireEvent.click(screen.getByRole("button", { name: "Close scenes" }));
    expect(shell.className).not.toContain("drawer-open");

    act(() => void fireEvent.keyDown(window, { key: "k", ctrlKey: true }));
    expect(new URLSearchParams(window.location.search).get("search")).toBe("1");
    const sheet = screen.getByRole("dialog", { name: "Search" });
    expect(sheet.querySelector("input.search-input")?.getAttribute("placeholder")).toBe("Search scenes, assets, jobs, messages…");
    expect(sheet.textContent).toContain("Search your workspace");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Search" })).toBeNull();
  });

  it("frames no sample tile: the demo has no service to render a widget page", () => {
    const framed = FULL_DEMO_SCENE.assets!.filter((asset) => isWebWidget(asset as Parameters<typeof isWebWidget>[0]));
    expect(framed.map((asset) => asset.id)).toEqual([]);
  });
});
