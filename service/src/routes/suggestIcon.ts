import type { Router } from "../http/router.ts";
import { badRequest } from "../http/errors.ts";
import { requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson } from "../http/io.ts";
import { refuseUnknownKeys, requiredText } from "../http/fields.ts";

// Words a name may hold and the glyph and colour they suggest; the first
// word found wins. A name with none of them gets no suggestion.
const SUGGESTIONS: [RegExp, string, string][] = [
  [/launch|release|ship/, "megaphone", "f97316"],
  [/research|interview|survey/, "magnifyingglass", "a78bfa"],
  [/design|brand|logo/, "paintbrush.pointed", "ec4899"],
  [/finance|budget|invoice/, "banknote", "22c55e"],
  [/support|help|ticket/, "bubble.left", "38bdf8"],
  [/data|analytics|metrics/, "chart.bar", "60a5fa"],
  [/studio|office|company|labs/, "building.2", "f0a500"],
];

export function suggestIconRoutes(router: Router): void {
  router.add("POST", "/api/suggest-icon", async (ctx) => {
    requireUser(ctx);
    const body = await readJsonObject(ctx.req);
    refuseUnknownKeys(body, ["name", "type"]);
    const name = requiredText(body, "name").toLowerCase();
    const type = requiredText(body, "type");
    if (type !== "organization" && type !== "scene") throw badRequest('type must be "organization" or "scene"');
    const hit = SUGGESTIONS.find(([words]) => words.test(name));
    sendJson(ctx.res, 200, hit ? { icon: hit[1], tint: hit[2] } : {});
  });
}
