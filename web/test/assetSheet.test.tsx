import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AssetSheet } from "../src/assetSheet/AssetSheet";
import { tileTransform, switchTransform } from "../src/assetSheet/sheetMotion";
import type { SceneAsset } from "../src/grid/asset";

const inbox: SceneAsset = {
  id: "ast_inbox",
  type: "gmail/inbox",
  name: "Inbox",
  health: "warning",
  widget_data: {
    type: "list",
    self_titled: true,
    items: [
      { id: "m1", title: "Invoice", details: [{ key: "From", value: "Ada" }], content: "Pay **soon**", badge: { text: "Due", color: "ff9f0a" } },
      { id: "m2", title: "Just a link", url: "https://mail.example/m2" },
      { id: "m3", title: "A script link", url: "javascript:alert(1)", content: "x" },
      { id: "m4", title: "Plain" },
    ],
  },
};
const tasks: SceneAsset = { id: "ast_tasks", type: "linear/issues", name: "Tasks", widget_data: { type: "list", items: [{ title: "One", content: "c" }] } };

const escape = () => act(() => void fireEvent.keyDown(window, { key: "Escape" }));

function renderSheet(asset: SceneAsset | null, onClose = () => {}) {
  return render(<AssetSheet asset={asset} onClose={onClose} readOnly />);
}

describe("asset sheet", () => {
  it("goes back from an item detail with Escape before it closes", () => {
    let closed = 0;
    renderSheet(inbox, () => closed++);
    fireEvent.click(screen.getByRole("button", { name: /Invoice/ }));
    expect(screen.getByRole("heading").textContent).toBe("Invoice");
    expect(screen.getByText("From").nextElementSibling!.textContent).toBe("Ada");
    expect(document.querySelector(".item-detail strong")!.textContent).toBe("soon");
    escape();
    expect(screen.getByRole("heading").textContent).toBe("Inbox");
    expect(closed).toBe(0);
    escape();
    expect(closed).toBe(1);
  });

  it("lets its open menu take the first Escape and a press outside", () => {
    let closed = 0;
    render(<AssetSheet asset={tasks} onClose={() => closed++} onResize={() => {}} />);
    const menuOpen = () => document.querySelector(".tile-menu-pop") !== null;
    fireEvent.click(screen.getByRole("button", { name: "More" }));
    fireEvent.mouseDown(document.querySelector(".tile-menu-pop")!);
    expect(menuOpen()).toBe(true);
    escape();
    expect([menuOpen(), closed]).toEqual([false, 0]);
    fireEvent.click(screen.getByRole("button", { name: "More" }));
    fireEvent.mouseDown(screen.getByRole("heading"));
    expect([menuOpen(), closed]).toEqual([false, 0]);
    escape();
    expect(closed).toBe(1);
  });

  it("shows another asset's list, not the detail it had open", () => {
    const { rerender } = renderSheet(inbox);
    fireEvent.click(screen.getByRole("button", { name: /Invoice/ }));
    rerender(<AssetSheet asset={tasks} onClose={() => {}} readOnly />);
    expect(screen.getByRole("heading").textContent).toBe("Tasks");
    expect(screen.getByRole("button", { name: /One/ })).toBeDefined();
  });

  it("opens only items with more to show, and links only to web and mail addresses", () => {
    renderSheet(inbox);
    expect(screen.queryByRole("button", { name: /Just a link/ })).toBeNull();
    expect(screen.queryByRole("button", { name: /Plain/ })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /A script link/ }));
    expect(screen.queryByRole("link")).toBeNull();
  });

  it("keeps the title of self-titled data and shows the health of a native asset", () => {
    renderSheet(inbox);
    expect(screen.getByRole("heading").textContent).toBe("Inbox");
    expect(screen.getByRole("img", { name: "Health: warning" }).className).toBe("asset-sheet-health-dot wt-health-warning");
  });

  it("shows no health dot and no header for a web widget", () => {
    renderSheet({ id: "w", type: "quenro/webview", name: "Board", health: "error", widget_data: {} });
    expect(screen.queryByRole("img", { name: /Health/ })).toBeNull();
    expect(document.querySelector(".asset-sheet-head")).toBeNull();
    expect(document.querySelector(".asset-sheet-chrome button[aria-label='Close']")).not.toBeNull();
    expect(screen.getByTitle("Board").tagName).toBe("IFRAME");
  });

  it.each([
    [{ type: "table", headers: ["a"], rows: [["1"]], total_rows: 120 }, "Showing 1 of 120 rows"],
    [{ type: "status", status: "degraded", detail: null }, "degraded"],
    [{ type: "metric", value: null, label: "signups" }, "—signups"],
    [{ type: "table", headers: [], rows: [] }, "No data yet for this asset."],
  ])("shows %j as %s", (widget_data, shown) => {
    renderSheet({ id: "a", type: "x/y", name: "A", widget_data });
    expect(document.querySelector(".asset-sheet-body")!.textContent).toContain(shown);
  });

  it("shows an item with only a link as the link and no more", () => {
    renderSheet({ id: "l", type: "x/y", name: "L", widget_data: { type: "list", items: [{ title: "T", url: "mailto:a@b.c", content: "" , details: [{ key: "k", value: "v" }] }] } });
    fireEvent.click(screen.getByRole("button", { name: /T/ }));
    const link = screen.getByRole("link", { name: "Open link ↗" });
    expect([link.getAttribute("href"), link.getAttribute("rel"), link.getAttribute("target")]).toEqual(["mailto:a@b.c", "noopener noreferrer", "_blank"]);
  });
});

describe("sheet motion", () => {
  const sheet = { left: 100, top: 50, width: 800, height: 600 };
  it.each([
    [{ left: 0, top: 0, width: 200, height: 100 }, "translate(-400px, -300px) scale(0.25)"],
    [{ left: 500, top: 350, width: 8, height: 8 }, "translate(4px, 4px) scale(0.05)"],
    [null, "scale(0.97)"],
    [{ left: 0, top: 0, width: 0, height: 10 }, "scale(0.97)"],
  ])("grows from %j with %s", (tile, transform) => {
    expect(tileTransform(tile, sheet)).toBe(transform);
  });

  it("moves between forms from the old place, unless either is empty", () => {
    expect(switchTransform({ left: 0, top: 0, width: 400, height: 300 }, { left: 200, top: 100, width: 800, height: 600 })).toBe(
      "translate(-400px, -250px) scale(0.5, 0.5)",
    );
    expect(switchTransform({ left: 0, top: 0, width: 0, height: 0 }, sheet)).toBeNull();
  });
});
