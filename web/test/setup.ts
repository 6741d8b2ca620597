import { afterEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";

// Waits for what a loaded machine takes to show, not what a fast one does.
configure({ asyncUtilTimeout: 5_000 });

afterEach(() => {
  if (typeof window === "undefined") return;
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
  delete window.__QUENRO_SHELL__;
  window.history.replaceState(null, "", "/");
});
