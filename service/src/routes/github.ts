import type { Router } from "../http/router.ts";
import { badRequest } from "../http/errors.ts";
import { requireUser } from "../http/auth.ts";
import { sendJson } from "../http/io.ts";

// A small fixed directory stands in for GitHub's user search.
const GITHUB_USERS = [
  { id: 583231, login: "octocat", type: "User" },
  { id: 1024025, login: "torvalds", type: "User" },
  { id: 66577, login: "mhamilton", type: "User" },
  { id: 810438, login: "ghopper", type: "User" },
  { id: 2918581, login: "kjohnson-nasa", type: "User" },
  { id: 9919, login: "github", type: "Organization" },
].map((user) => ({ ...user, avatarUrl: `https://avatars.example.com/${user.login}.png` }));

export function githubRoutes(router: Router): void {
  router.add("GET", "/api/github/users/search", (ctx) => {
    requireUser(ctx);
    const q = (ctx.query.get("q") ?? "").trim().toLowerCase();
    const limit = Number(ctx.query.get("limit") ?? "8");
    if (!Number.isInteger(limit) || limit < 1) throw badRequest("limit must be a positive whole number");
    sendJson(ctx.res, 200, q === "" ? [] : GITHUB_USERS.filter((u) => u.login.includes(q)).slice(0, limit));
  });

  router.add("GET", "/api/github/suggestions", (ctx) => {
    requireUser(ctx);
    sendJson(ctx.res, 200, {
      suggestions: [
        { login: "octocat", avatarUrl: "https://avatars.example.com/octocat.png", source: "collaborator" },
        { login: "kjohnson-nasa", avatarUrl: "https://avatars.example.com/kjohnson-nasa.png", source: "organization" },
      ],
    });
  });
}
