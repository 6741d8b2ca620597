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

describe("drag on the grip", () => {
  beforeEach(() => Object.defineProperty(window, "innerHeight", { value: 1000, configurable: true }));
  afterEach(() => delete (window as { innerHeight?: number }).innerHeight);

  function Sheet({ onClose }: { onClose: () => void }) {
    const { height, transition, gripProps } = useBottomSheet({ detents: DETENTS, initial: 0.5, onClose });
    return <div data-testid="grip" data-height={height} data-transition={transition} {...gripProps} />;
  }
  const grip = () => screen.getByTestId("grip");

  // From 0.5 with a 1000 px window: each 10 px down takes 0.01 off.
  it.each([
    [680, "32dvh", true],
    [670, "50dvh", false],
    [300, "80dvh", false],
    [-2000, "97dvh", false],
  ])("released at y %s shows %s (closed: %s)", (y, shown, closed) => {
    const onClose = vi.fn();
    render(<Sheet onClose={onClose} />);
    fireEvent.pointerDown(grip(), { button: 0, pointerId: 1, clientY: 500 });
    expect(grip().dataset.transition).toBe("transform 0s, height 0s");
    fireEvent.pointerMove(window, { pointerId: 2, clientY: 0 });
    fireEvent.pointerMove(window, { pointerId: 1, clientY: y });
    fireEvent.pointerUp(window, { pointerId: 1, clientY: y });
    expect(onClose).toHaveBeenCalledTimes(closed ? 1 : 0);
    expect(grip().dataset.height).toBe(shown);
    expect(grip().dataset.transition).toMatch(/^transform 0.4s/);
  });

  it("ignores a press of another button", () => {
    const onClose = vi.fn();
    render(<Sheet onClose={onClose} />);
    fireEvent.pointerDown(grip(), { button: 2, pointerId: 1, clientY: 500 });
    fireEvent.pointerMove(window, { pointerId: 1, clientY: 900 });
    fireEvent.pointerUp(window, { pointerId: 1, clientY: 900 });
    expect(onClose).not.toHaveBeenCalled();
    expect(grip().dataset.height).toBe("50dvh");
  });
});
