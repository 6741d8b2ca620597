import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { releaseTarget, wheelStepTarget } from "../src/ui/sheetDetents";
import { useBottomSheet } from "../src/ui/useBottomSheet";

const DETENTS = [0.5, 0.8, 0.97];

describe("sheet release", () => {
  it.each([
    [0.33, 0.5],
    [0.32, "close"],
    [0.6, 0.5],
    [0.65, 0.5],
    [0.7, 0.8],
    [0.98, 0.97],
  ])("released at %s goes to %s", (size, target) => {
    expect(releaseTarget(size, DETENTS)).toBe(target);
  });

  it.each([
    [0.5, 1, 0.8],
    [0.97, 1, 0.97],
    [0.8, -1, 0.5],
    [0.5, -1, "close"],
    [0.6, 1, 0.8],
  ] as const)("a wheel step from %s in direction %s goes to %s", (committed, direction, target) => {
    expect(wheelStepTarget(committed, DETENTS, direction)).toBe(target);
  });
});

describe("wheel on the grip", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function Sheet({ onClose }: { onClose: () => void }) {
    const { height, gripProps } = useBottomSheet({ detents: DETENTS, initial: 0.5, onClose });
    return <div data-testid="grip" data-height={height} {...gripProps} />;
  }

  const wheelLines = (lines: number) =>
    fireEvent(screen.getByTestId("grip"), new WheelEvent("wheel", { deltaY: lines, deltaMode: 1, cancelable: true }));
  const height = () => screen.getByTestId("grip").dataset.height;

  it("steps once per burst, counting lines as 16 px", () => {
    render(<Sheet onClose={() => {}} />);
    act(() => void wheelLines(3));
    expect(height()).toBe("50dvh");
    act(() => vi.advanceTimersByTime(100));
    act(() => void wheelLines(3));
    expect(height()).toBe("80dvh");
    for (let i = 0; i < 10; i++) {
      act(() => vi.advanceTimersByTime(50));
      act(() => void wheelLines(5));
    }
    expect(height()).toBe("80dvh");
    act(() => vi.advanceTimersByTime(140));
    act(() => void wheelLines(5));
    expect(height()).toBe("97dvh");
  });

  it("starts again from zero after a quiet pause and closes below the first detent", () => {
    const onClose = vi.fn();
    render(<Sheet onClose={onClose} />);
    act(() => void wheelLines(-3));
    act(() => vi.advanceTimersByTime(140));
    act(() => void wheelLines(-3));
    expect(onClose).not.toHaveBeenCalled();
    act(() => void wheelLines(-1));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
