import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CreateSheet } from "../src/sheets/CreateSheet";
import { useFakeService } from "./fakeService";

const service = useFakeService();

describe("create sheet's suggestion", () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ["no press on the glyph: asked once, 500 ms after the last change", false, 1],
    ["a press on the glyph 300 ms after typing: never asked", true, 0],
  ])("%s", async (_, press, asked) => {
    service.on("POST", "/api/suggest-icon", { body: { icon: "paintbrush.pointed", tint: "ec4899" } });
    const fetches = vi.spyOn(globalThis, "fetch");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    render(<CreateSheet open onClose={() => {}} onCreated={() => {}} />);
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "Design studio" } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    if (press) fireEvent.click(screen.getByRole("button", { name: "Icon and color" }));
    await act(() => vi.advanceTimersByTimeAsync(700));
    vi.useRealTimers();
    // The wait has run out: the request went out as it ended, or never will.
    const sent = fetches.mock.calls.filter(([url]) => String(url).includes("/api/suggest-icon"));
    fetches.mockRestore();
    expect(sent).toHaveLength(asked);
    if (asked > 0) await waitFor(() => expect(service.requests("POST", "/api/suggest-icon")).toHaveLength(asked));
    expect(service.requests("POST", "/api/suggest-icon")).toHaveLength(asked);
  });
});
