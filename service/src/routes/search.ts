import type { Router } from "../http/router.ts";
import { requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";
import type { SceneNode } from "../state/model.ts";

const MAX_RESULTS = 50;

interface SearchResult {
  id: string;
  kind: "scene" | "asset" | "job" | "message";
  title: string;
  subtitle?: string;
  tint?: string;
  icon_name?: string;
  navigate?: { worldSlug: string; sceneSlug: string; param?: { name: string; value: string } };
}

// Case-insensitive substring search over what the caller can see: scene
// names, asset names, job titles and the jobs' latest messages.
export function searchRoutes(router: Router): void {
  router.add("GET", "/api/search", (ctx) => {
    const user = requireUser(ctx);
    const store = ctx.runtime.store;
    const q = (ctx.query.get("q") ?? "").trim().toLowerCase();
    const results: SearchResult[] = [];
    if (q !== "") {
      const scenes = store.allNodes().filter((n) => n.parent_id !== null && !n.is_archived && store.canAccess(user, n));
      const matches = (text: string | null) => text !== null && text.toLowerCase().includes(q);
      const place = (scene: SceneNode) => ({ worldSlug: store.worldOf(scene).slug, sceneSlug: scene.slug });
      for (const scene of scenes) {
        const world = store.worldOf(scene);
        if (matches(scene.name) || matches(scene.description)) {
          results.push({ id: scene.id, kind: "scene", title: scene.name, subtitle: world.name,
            tint: scene.tint ?? undefined, icon_name: scene.icon_name ?? undefined, navigate: place(scene) });
        }
        for (const asset of store.assets(scene.id)) {
          if (!matches(asset.name)) continue;
          results.push({ id: asset.id, kind: "asset", title: asset.name, subtitle: scene.name,
            tint: asset.color ?? undefined, icon_name: asset.icon ?? undefined,
            navigate: { ...place(scene), param: { name: "asset", value: asset.id } } });
        }
        for (const job of store.jobs(scene.id)) {
          const jump = { ...place(scene), param: { name: "job", value: job.id } };
          if (matches(job.title) || matches(job.prompt)) {
            results.push({ id: job.id, kind: "job", title: job.title ?? job.prompt, subtitle: scene.name, navigate: jump });
          }
          if (matches(job.last_message)) {
            results.push({ id: `${job.id}:last`, kind: "message", title: job.last_message!,
              subtitle: `${job.agent_name ?? "Agent"} in ${job.title ?? scene.name}`, navigate: jump });
          }
        }
      }
    }
    sendJson(ctx.res, 200, results.slice(0, MAX_RESULTS));
  });
}
