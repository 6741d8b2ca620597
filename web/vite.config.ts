import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { readFileSync } from "node:fs";

// The built-in service address is fixed when the front end is built; the
// native build passes the same value it compiles into the program.
const serviceUrl = (process.env.QUENRO_SERVICE_URL || "http://127.0.0.1:8787").replace(/\/+$/, "");
if (!/^https?:\/\/[^/]/.test(serviceUrl)) {
  throw new Error(`QUENRO_SERVICE_URL must be an http or https address, not "${serviceUrl}"`);
}

// The program's version lives in package.json alone; the native build reads
// the same file.
const appVersion: string = JSON.parse(readFileSync(new URL("./package.json", import.meta.url), "utf8")).version;

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: {
    __QUENRO_SERVICE_URL__: JSON.stringify(serviceUrl),
    __QUENRO_APP_VERSION__: JSON.stringify(appVersion),
  },
  build: {
    // Every file the page loads must be a real entry of the embedded table,
    // so nothing is inlined as a data address.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    target: "es2022",
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "test/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    // A loaded two-core machine renders a whole pane in jsdom in seconds, not
    // milliseconds; the default five would fail tests that are only slow there.
    testTimeout: 20_000,
    setupFiles: ["test/setup.ts"],
    // Each worker keeps one DOM for all its files instead of building a new
    // one per file, which took three quarters of the run; the files hold no
    // state between them (mocks are restored, each test renders afresh).
    isolate: false,
  },
});
