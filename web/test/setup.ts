import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";

afterEach(() => {
  if (typeof window === "undefined") return;
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
  delete window.__QUENRO_SHELL__;
  window.history.replaceState(null, "", "/");
});
