import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import {
  URL_CHANGE_EVENT,
  navigateTo,
  navigateWithParams,
  readPathSlugs,
  setQueryParam,
  usePathSlugs,
  useQueryParam,
} from "../src/view/viewState";

function countEvents(run: () => void): number {
  let count = 0;
  const listener = () => count++;
  window.addEventListener(URL_CHANGE_EVENT, listener);
  try {
    run();
  } finally {
    window.removeEventListener(URL_CHANGE_EVENT, listener);
  }
  return count;
}

const address = () => window.location.pathname + window.location.search + window.location.hash;

describe("view state in the address", () => {
  it("reads world and scene from the first two non-empty segments", () => {
    window.history.replaceState(null, "", "/north//launch/extra");
    expect(readPathSlugs()).toEqual({ worldSlug: "north", sceneSlug: "launch" });
    window.history.replaceState(null, "", "/");
    expect(readPathSlugs()).toEqual({ worldSlug: null, sceneSlug: null });
  });

  it("navigates keeping query and fragment, pushing or replacing, with one event each", () => {
    window.history.replaceState(null, "", "/a?job=1#f");
    const before = window.history.length;
    expect(countEvents(() => navigateTo("north", "launch"))).toBe(1);
    expect(address()).toBe("/north/launch?job=1#f");
    expect(window.history.length).toBe(before + 1);
    expect(countEvents(() => navigateTo(null, null, { replace: true }))).toBe(1);
    expect(address()).toBe("/?job=1#f");
    expect(window.history.length).toBe(before + 1);
  });

  it("sets and removes query keys; an empty value removes the key and still pushes", () => {
    window.history.replaceState(null, "", "/w/s?search=1&q=x#top");
    const before = window.history.length;
    setQueryParam("q", "");
    expect(address()).toBe("/w/s?search=1#top");
    expect(window.history.length).toBe(before + 1);
    navigateWithParams({ worldSlug: "w", setParams: { search: null, job: "9" }, replace: true });
    expect(address()).toBe("/w?job=9#top");
  });

  it("keeps every reader current on app changes and on back and forward", async () => {
    function Reader() {
      const { worldSlug, sceneSlug } = usePathSlugs();
      const [job] = useQueryParam("job");
      return <div data-testid="r">{`${worldSlug}|${sceneSlug}|${job}`}</div>;
    }
    render(<Reader />);
    act(() => navigateTo("w", "s"));
    act(() => setQueryParam("job", "7"));
    expect(screen.getByTestId("r").textContent).toBe("w|s|7");
    await act(async () => {
      window.history.back();
      await new Promise((resolve) => window.addEventListener("popstate", resolve, { once: true }));
    });
    expect(screen.getByTestId("r").textContent).toBe("w|s|null");
  });
});
