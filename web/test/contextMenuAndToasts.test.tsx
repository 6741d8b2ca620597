import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ContextMenuProvider, placeMenu, useContextMenu, type MenuItem } from "../src/ui/contextMenu";
import { ToastProvider, useToast } from "../src/ui/toast";

describe("context menu", () => {
  it.each<[string, number, number, { left: number; top: number }, number?]>([
    ["room to the right", 100, 100, { left: 100, top: 100 }],
    ["10 px from the right edge", 990, 100, { left: 1000 - 240 - 8, top: 100 }],
    ["near the bottom", 100, 590, { left: 100, top: 600 - 120 - 8 }],
    // As from a row still sliding in from the left.
    ["left of the window", -50, -20, { left: 8, top: 8 }],
    ["in a window narrower than the menu", 100, 100, { left: 8, top: 100 }, 200],
  ])("is placed with %s", (_label, x, y, expected, viewportWidth = 1000) => {
    expect(placeMenu(x, y, 240, 120, viewportWidth, 600)).toEqual(expected);
  });

  function Opener({ items }: { items: MenuItem[] }) {
    const { open } = useContextMenu();
    return <div data-testid="target" onContextMenu={(e) => open(e, items)} />;
  }

  it("skips disabled items and separators with the arrows and runs the active one", () => {
    const chosen: string[] = [];
    const items: MenuItem[] = [
      { label: "One", onSelect: () => chosen.push("one"), disabled: true },
      { label: "Two", onSelect: () => chosen.push("two") },
      { type: "separator" },
      { label: "Three", onSelect: () => chosen.push("three") },
    ];
    render(<ContextMenuProvider><Opener items={items} /></ContextMenuProvider>);
    fireEvent.contextMenu(screen.getByTestId("target"), { clientX: 5, clientY: 5 });
    const menu = screen.getByRole("menu");
    expect(screen.getByText("Two").className).toContain("active");
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(screen.getByText("Three").className).toContain("active");
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(screen.getByText("Two").className).toContain("active");
    fireEvent.keyDown(menu, { key: "Enter" });
    expect(chosen).toEqual(["two"]);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("opens with no active item when every item is disabled, and Enter does nothing", () => {
    const onSelect = vi.fn();
    render(<ContextMenuProvider><Opener items={[{ label: "Off", onSelect, disabled: true }]} /></ContextMenuProvider>);
    fireEvent.contextMenu(screen.getByTestId("target"));
    fireEvent.keyDown(screen.getByRole("menu"), { key: "Enter" });
    expect(onSelect).not.toHaveBeenCalled();
    expect(screen.getByRole("menu").querySelector(".active")).toBeNull();
  });

  it("closes on a scroll that moves what it was opened on, and stays through scrolls that do not", () => {
    render(
      <ContextMenuProvider>
        <div data-testid="pane"><Opener items={[{ label: "One", onSelect: () => {} }]} /></div>
        <div data-testid="streaming-chat" />
      </ContextMenuProvider>,
    );
    const target = screen.getByTestId("target");
    let top = 40;
    vi.spyOn(target, "getBoundingClientRect").mockImplementation(() => new DOMRect(10, top, 100, 20));
    fireEvent.contextMenu(target, { clientX: 5, clientY: 5 });
    fireEvent.scroll(screen.getByTestId("streaming-chat"));
    fireEvent.scroll(document);
    expect(screen.queryByRole("menu")).not.toBeNull();
    top = 10;
    fireEvent.scroll(screen.getByTestId("pane"));
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("keeps the web view's own menu only in text fields", () => {
    render(<ContextMenuProvider><input data-testid="field" /><p data-testid="text">x</p></ContextMenuProvider>);
    expect(fireEvent.contextMenu(screen.getByTestId("field"))).toBe(true);
    expect(fireEvent.contextMenu(screen.getByTestId("text"))).toBe(false);
  });

  it("refuses to be used outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Opener items={[]} />)).toThrow("useContextMenu must be used within <ContextMenuProvider>");
  });
});

describe("toasts", () => {
  afterEach(() => vi.useRealTimers());

  it("each toast disappears 2.2 s after it was shown", () => {
    vi.useFakeTimers();
    let show: (m: string) => void = () => {};
    function Grab() {
      show = useToast();
      return null;
    }
    render(<ToastProvider><Grab /></ToastProvider>);
    act(() => show("first"));
    act(() => vi.advanceTimersByTime(1000));
    act(() => show("second"));
    expect(screen.getAllByText(/first|second/).map((e) => e.textContent)).toEqual(["first", "second"]);
    act(() => vi.advanceTimersByTime(1200));
    expect(screen.queryByText("first")).toBeNull();
    expect(screen.getByText("second")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByText("second")).toBeNull();
  });

  it("does nothing outside a provider", () => {
    let show: (m: string) => void = () => {};
    function Grab() {
      show = useToast();
      return null;
    }
    render(<Grab />);
    expect(() => show("x")).not.toThrow();
  });
});
