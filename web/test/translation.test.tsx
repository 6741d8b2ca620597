import { render, screen, fireEvent } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { STORAGE_KEYS } from "../src/storageKeys";
import { useFakeService } from "./fakeService";

type Translation = typeof import("../src/widgets/translation");

// The settings live for the page's life, so each test loads a fresh page's
// worth of the module after planting what storage holds.
async function freshPage(stored: Record<string, string> = {}): Promise<Translation> {
  vi.resetModules();
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  return import("../src/widgets/translation");
}

const storedLanguage = () => localStorage.getItem(STORAGE_KEYS.canvasLanguage);
const storedOverrides = () => localStorage.getItem(STORAGE_KEYS.canvasOverrides);

describe("translation choices", () => {
  it("one widget's language also becomes the page's; its Original stays its own", async () => {
    const t = await freshPage();
    t.chooseForAsset("a", "fr-CA");
    expect([t.effectiveLanguage("a"), t.effectiveLanguage("b"), t.pageLanguage()]).toEqual(["fr", "fr", "fr"]);
    t.chooseForAsset("b", null);
    expect([t.effectiveLanguage("a"), t.effectiveLanguage("b"), t.pageLanguage()]).toEqual(["fr", null, "fr"]);
    expect(JSON.parse(storedOverrides()!)).toEqual({ a: "fr", b: "" });
    expect(storedLanguage()).toBe("fr");
  });

  it("a page-wide choice drops every widget's own", async () => {
    const t = await freshPage({ [STORAGE_KEYS.canvasOverrides]: '{"a":"de","b":""}', [STORAGE_KEYS.canvasLanguage]: "de" });
    const heard = vi.fn();
    t.subscribeTranslation(heard);
    t.choosePageWide("PT_br");
    expect([t.effectiveLanguage("a"), t.effectiveLanguage("b")]).toEqual(["pt", "pt"]);
    expect(storedOverrides()).toBeNull();
    t.choosePageWide(null);
    expect(storedLanguage()).toBeNull();
    expect(heard).toHaveBeenCalledTimes(2);
  });

  it("choosing what a widget already shows changes and stores nothing", async () => {
    const t = await freshPage({ [STORAGE_KEYS.canvasLanguage]: "es" });
    const heard = vi.fn();
    t.subscribeTranslation(heard);
    const write = vi.spyOn(Storage.prototype, "setItem");
    t.chooseForAsset("a", "es-MX");
    expect(write).not.toHaveBeenCalled();
    expect(heard).not.toHaveBeenCalled();
  });

  it.each([
    ["unreadable overrides", { [STORAGE_KEYS.canvasOverrides]: "{nope" }],
    ["overrides that are a list", { [STORAGE_KEYS.canvasOverrides]: '["fr"]' }],
    ["an empty language", { [STORAGE_KEYS.canvasLanguage]: "" }],
  ])("%s count as absent", async (_, stored) => {
    const t = await freshPage(stored);
    expect(t.effectiveLanguage("a")).toBeNull();
  });

  it("keeps a choice in force when storage refuses it", async () => {
    const t = await freshPage();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    t.chooseForAsset("a", "it");
    expect(t.effectiveLanguage("a")).toBe("it");
  });
});

describe("offered languages", () => {
  const service = useFakeService();
  beforeEach(() => {
    vi.spyOn(navigator, "languages", "get").mockReturnValue(["de-DE", "en-GB", "de"]);
  });

  const waitForRequest = () => vi.waitFor(() => expect(service.requests("GET", "/widget/translate/languages")).toHaveLength(1));

  it("puts the browser's first, then the service's, each once, by their own names", async () => {
    service.on("GET", "/widget/translate/languages", { body: { languages: ["de", "fr", "en", "zh-Hans", 7] } });
    const t = await freshPage();
    const heard = vi.fn();
    t.subscribeTranslation(heard);
    expect(t.offeredLanguages(service.url).map((l) => l.code)).toEqual(["de", "en"]);
    await vi.waitFor(() => expect(heard).toHaveBeenCalled());
    expect(t.offeredLanguages().map((l) => [l.code, l.name])).toEqual([
      ["de", "Deutsch"],
      ["en", "English"],
      ["fr", "Français"],
    ]);
    expect(localStorage.getItem(STORAGE_KEYS.canvasLanguages)).toBe('["de","fr","en"]');
    expect(service.seen[0]!.headers.authorization).toBeUndefined();
  });

  it.each([
    ["the stored list again", { body: { languages: ["fr", "en"] } }],
    ["only long codes", { body: { languages: ["fran", "english"] } }],
    ["a failure", { status: 500, body: "down" }],
    ["no list", { body: { langs: ["it"] } }],
  ])("leaves storage alone on %s, and asks once per page", async (_, answer) => {
    service.on("GET", "/widget/translate/languages", answer);
    const t = await freshPage({ [STORAGE_KEYS.canvasLanguages]: '["fr","en"]' });
    const write = vi.spyOn(Storage.prototype, "setItem");
    t.offeredLanguages(service.url);
    await waitForRequest();
    t.offeredLanguages(service.url);
    t.requestLanguages(service.url);
    await new Promise((r) => setTimeout(r, 50));
    expect(service.requests("GET", "/widget/translate/languages")).toHaveLength(1);
    expect(write).not.toHaveBeenCalled();
  });

  it("shows the codes the locale cannot name in capitals", async () => {
    const t = await freshPage({ [STORAGE_KEYS.canvasLanguages]: '["qq"]' });
    expect(t.offeredLanguages().at(-1)).toEqual({ code: "qq", name: "QQ" });
  });

  it("lets the picker set the page-wide language, listing the languages in the order offered", async () => {
    service.on("GET", "/widget/translate/languages", { body: { languages: ["fr", "da"] } });
    await freshPage();
    const { CanvasLanguagePicker } = await import("../src/widgets/CanvasLanguagePicker");
    const t = await import("../src/widgets/translation");
    render(<CanvasLanguagePicker />);
    const picker = screen.getByRole("combobox", { name: "Translate canvases" });
    await screen.findByRole("option", { name: "Français" });
    expect([...picker.querySelectorAll("option")].map((o) => o.textContent)).toEqual(["Original", "Deutsch", "English", "Français", "Dansk"]);
    fireEvent.change(picker, { target: { value: "fr" } });
    expect(t.pageLanguage()).toBe("fr");
    expect(picker.className).toBe("canvas-language-picker active");
  });
});

describe("the per-widget choice in a tile's menu", () => {
  it("names the widget's language, ticks it and chooses for that widget alone", async () => {
    const t = await freshPage({ [STORAGE_KEYS.canvasLanguages]: '["fr","it"]', [STORAGE_KEYS.canvasLanguage]: "it" });
    const { TranslateMenuItem } = await import("../src/widgets/TranslateMenuItem");
    let closed = 0;
    render(<TranslateMenuItem assetId="w1" onChosen={() => closed++} />);
    const item = screen.getByRole("menuitem", { name: /Translate/ });
    expect(item.textContent).toBe("TranslateItaliano");
    fireEvent.click(item);
    const ticked = screen.getAllByRole("menuitemradio").filter((o) => o.getAttribute("aria-checked") === "true");
    expect(ticked.map((o) => o.textContent)).toEqual(["Italiano✓"]);
    fireEvent.click(screen.getByRole("menuitemradio", { name: "Original" }));
    expect([closed, t.effectiveLanguage("w1"), t.effectiveLanguage("w2")]).toEqual([1, null, "it"]);
  });

  it("opens its flyout on a click that follows the pointer's entering, as a tap's does", async () => {
    await freshPage({ [STORAGE_KEYS.canvasLanguages]: '["fr","it"]' });
    const { TranslateMenuItem } = await import("../src/widgets/TranslateMenuItem");
    render(<TranslateMenuItem assetId="w1" onChosen={() => {}} />);
    const item = screen.getByRole("menuitem", { name: /Translate/ });
    fireEvent.mouseEnter(item.parentElement!);
    fireEvent.click(item);
    expect(screen.getByRole("menu", { name: "Translate" })).toBeTruthy();
  });
});
