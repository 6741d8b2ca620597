import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ErrorBoundary } from "../src/start/ErrorBoundary";

describe("ErrorBoundary", () => {
  it("shows the failure and mounts the children afresh on Retry", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    let broken = true;
    let mounts = 0;
    function Fragile() {
      if (broken) throw new Error("render exploded");
      mounts++;
      return <p>fine</p>;
    }
    render(<ErrorBoundary><Fragile /></ErrorBoundary>);
    expect(screen.getByText("Something broke while rendering.")).toBeTruthy();
    expect(screen.getByText("render exploded")).toBeTruthy();
    expect(log.mock.calls.some((c) => c[0] === "[ErrorBoundary]")).toBe(true);
    broken = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(screen.getByText("fine")).toBeTruthy();
    expect(mounts).toBe(1);
  });
});
