import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SchedulePicker } from "../src/schedules/SchedulePicker";
import type { ScheduleSpec } from "../src/schedules/scheduleSpec";

const savedZone = process.env.TZ;
beforeEach(() => {
  process.env.TZ = "Europe/Berlin";
});
afterEach(() => {
  process.env.TZ = savedZone;
  vi.useRealTimers();
});

function open(value: ScheduleSpec | null, onPreview = vi.fn(async () => ({ runs: [] as string[], summary: "soon" as string | null }))) {
  const onChange = vi.fn();
  const onClose = vi.fn();
  render(<SchedulePicker value={value} onChange={onChange} onClose={onClose} onPreview={onPreview} />);
  const pressed = () => screen.getAllByRole("button", { pressed: true }).map((b) => b.textContent);
  const done = () => screen.getByRole("button", { name: "Done" }) as HTMLButtonElement;
  return { onChange, onClose, onPreview, pressed, done };
}

describe("SchedulePicker", () => {
  it("opens a weekday range as the custom cron it is, and gives it back unchanged", () => {
    const { onChange, pressed, done } = open({ cron: "TZ=Europe/Berlin 0 9 * * 1-5", enabled: false, anchors: [{ asset_id: "a", name: "A" }] });
    expect(pressed()).toEqual(["Custom cron"]);
    expect((screen.getByRole("textbox", { name: "Cron" }) as HTMLInputElement).value).toBe("0 9 * * 1-5");
    fireEvent.click(done());
    expect(onChange).toHaveBeenCalledWith({ cron: "TZ=Europe/Berlin 0 9 * * 1-5", enabled: false, anchors: [{ asset_id: "a", name: "A" }] });
  });

  it("builds a daily cron in the page's zone from the time field", () => {
    const { onChange, done } = open(null);
    fireEvent.click(screen.getByRole("button", { name: "Every day" }));
    fireEvent.change(screen.getByLabelText("Time"), { target: { value: "07:30" } });
    fireEvent.click(done());
    expect(onChange).toHaveBeenCalledWith({ cron: "TZ=Europe/Berlin 30 7 * * *" });
  });

  it("refuses an interval no timer can run, and a cron without five fields", () => {
    const { onChange, done } = open({ interval_seconds: 90 });
    const options = Array.from(screen.getByLabelText("Every").querySelectorAll("option")).map((o) => o.textContent);
    expect(options.slice(0, 3)).toEqual(["1 minute", "Every 2 min", "2 minutes"]);
    expect(screen.getByRole("alert").textContent).toContain("90 seconds");
    expect(done().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Every"), { target: { value: "120" } });
    fireEvent.click(done());
    expect(onChange).toHaveBeenCalledWith({ interval_seconds: 120 });

    fireEvent.click(screen.getByRole("button", { name: "Custom cron" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Cron" }), { target: { value: "0 9 *" } });
    expect(done().disabled).toBe(true);
  });

  it("Now and Done removes the schedule", () => {
    const { onChange, onClose, done } = open({ cron: "0 9 * * *" });
    fireEvent.click(screen.getByRole("button", { name: "Now" }));
    fireEvent.click(done());
    expect(onChange).toHaveBeenCalledWith(null);
    expect(onClose).toHaveBeenCalled();
  });

  it("asks for a preview once the settings have rested, and shows only the latest answer", async () => {
    vi.useFakeTimers();
    const answers: ((value: { runs: string[]; summary: string | null }) => void)[] = [];
    const onPreview = vi.fn(() => new Promise<{ runs: string[]; summary: string | null }>((resolve) => answers.push(resolve)));
    open({ cron: "0 9 * * *" }, onPreview);
    await act(async () => vi.advanceTimersByTime(349));
    expect(onPreview).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(onPreview).toHaveBeenCalledWith({ cron: "TZ=Europe/Berlin 0 9 * * *" });

    fireEvent.click(screen.getByRole("button", { name: "Interval" }));
    await act(async () => vi.advanceTimersByTime(350));
    expect(onPreview).toHaveBeenLastCalledWith({ interval_seconds: 3600 });
    await act(async () => answers[0]!({ runs: ["2030-01-01T08:00:00Z"], summary: "stale" }));
    expect(screen.queryByText("stale")).toBeNull();
    await act(async () => answers[1]!({ runs: [], summary: "Every hour, on the hour" }));
    expect(screen.getByText("Every hour, on the hour")).toBeTruthy();
  });
});
