// @vitest-environment node
// Builds the front end into a scratch folder and checks the page the window
// loads: the embedded table serves exactly this file, so its head order and
// the absence of inline script matter to the native side.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { build } from "vite";
import { JSDOM } from "jsdom";

const webRoot = resolve(__dirname, "..");
let outDir = "";
let html = "";

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), "quenro-web-build-"));
  await build({
    root: webRoot,
    configFile: join(webRoot, "vite.config.ts"),
    logLevel: "silent",
    build: { outDir, emptyOutDir: true },
  });
  html = readFileSync(join(outDir, "index.html"), "utf8");
}, 120_000);

afterAll(() => {
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

function describeElement(el: Element): string {
  const attrs = [...el.attributes]
    .map((a) => (a.value === "" ? a.name : `${a.name}=${a.value}`))
    .sort()
    .join(" ");
  return attrs ? `${el.localName} ${attrs}` : el.localName;
}

describe("built page", () => {
  it("has the head elements in order and only div#root in the body", () => {
    expect(html.startsWith("<!doctype html>")).toBe(true);
    const doc = new JSDOM(html).window.document;
    expect(doc.documentElement.getAttribute("lang")).toBe("en");

    const head = [...doc.head.children];
    const assets = readdirSync(join(outDir, "assets"));
    const script = assets.find((f) => /^index-[\w-]{8}\.js$/.test(f));
    const sheet = assets.find((f) => /^index-[\w-]{8}\.css$/.test(f));
    expect(script).toBeDefined();
    expect(sheet).toBeDefined();

    expect(head.map(describeElement)).toEqual([
      "meta charset=UTF-8",
      "link href=/favicon-32.png?v=20260718 rel=icon sizes=32x32 type=image/png",
      "link href=/favicon-16.png?v=20260718 rel=icon sizes=16x16 type=image/png",
      "link href=/apple-touch-icon.png?v=20260718 rel=apple-touch-icon sizes=180x180",
      "meta content=width=device-width, initial-scale=1.0, viewport-fit=cover name=viewport",
      "title",
      "style",
      `script crossorigin src=/assets/${script} type=module`,
      `link crossorigin href=/assets/${sheet} rel=stylesheet`,
    ]);
    expect(doc.title).toBe("Quenro Desktop");

    const style = doc.head.querySelector("style")!.textContent!.replace(/\s+/g, "");
    expect(style).toMatch(/^html,body\{[^}]*\}$/);
    expect(style).toContain("margin:0");
    expect(style).toContain("background:#181818");

    expect([...doc.body.children].map(describeElement)).toEqual(["div id=root"]);
    expect(doc.getElementById("root")!.childNodes.length).toBe(0);
  });

  it("carries no inline script anywhere", () => {
    const doc = new JSDOM(html).window.document;
    for (const s of doc.querySelectorAll("script")) {
      expect(s.getAttribute("src")).toMatch(/^\/assets\//);
      expect(s.textContent).toBe("");
    }
  });

  it("loads the update check as its own chunk that imports the application script", () => {
    const assets = readdirSync(join(outDir, "assets"));
    const script = assets.find((f) => /^index-[\w-]{8}\.js$/.test(f))!;
    const updater = assets.filter((f) => /^updater-[\w-]{8}\.js$/.test(f));
    expect(updater).toHaveLength(1);
    const chunk = readFileSync(join(outDir, "assets", updater[0]), "utf8");
    expect(chunk).toContain(`from"./${script}"`);
    expect(chunk).toMatch(/export\s*\{[^}]*checkForAppUpdate/);
    expect(readFileSync(join(outDir, "assets", script), "utf8")).toContain(`./${updater[0]}`);
    expect(assets.some((f) => /^quenro-flame-[\w-]{8}\.png$/.test(f))).toBe(true);
  });
});
