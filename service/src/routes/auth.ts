import type { Router, RequestContext } from "../http/router.ts";
import { HttpError, badRequest } from "../http/errors.ts";
import { requireUser } from "../http/auth.ts";
import { readJsonObject, sendJson, sendText } from "../http/io.ts";
import { optionalText, requiredText } from "../http/fields.ts";
import { isAllowedOrigin } from "../http/cors.ts";
import { hashPassword, passwordMatches } from "../state/passwords.ts";
import { newId } from "../state/ids.ts";
import { publicUser, type User } from "../state/model.ts";
import { PRIMARY_USER_EMAIL } from "../state/seed.ts";
import { connectAccountPage, isAccountConnection } from "./integrations.ts";

const MIN_PASSWORD_LENGTH = 8;

// Where the desktop program's loopback listener waits for a browser sign-in.
const DESKTOP_CALLBACK = "http://127.0.0.1:19285/";

export function authRoutes(router: Router): void {
  router.add("POST", "/auth/login", async (ctx) => {
    const body = await readJsonObject(ctx.req);
    const email = requiredText(body, "email");
    const password = requiredText(body, "password", { nonEmpty: false });
    failIfScripted(ctx);
    const user = ctx.runtime.store.userByEmail(email);
    if (!user || !passwordMatches(password, user.password_hash)) {
      throw new HttpError(401, "Invalid email or password");
    }
    signedIn(ctx, user);
  });

  router.add("POST", "/auth/register", async (ctx) => {
    const body = await readJsonObject(ctx.req);
    const email = requiredText(body, "email").trim();
    const password = requiredText(body, "password");
    const name = optionalText(body, "name");
    if (!email.includes("@")) throw badRequest("email must be an e-mail address");
    if ([...password].length < MIN_PASSWORD_LENGTH) {
      throw badRequest(`Choose a password of at least ${MIN_PASSWORD_LENGTH} characters.`);
    }
    failIfScripted(ctx);
    const store = ctx.runtime.store;
    if (store.userByEmail(email)) throw new HttpError(409, "An account with this email already exists");
    const user: User = {
      id: newId("usr"),
      name: name?.trim() ?? "",
      email,
      password_hash: hashPassword(password),
      github_username: null,
      avatar_url: null,
    };
    store.addUser(user);
    signedIn(ctx, user, 201);
  });

  router.add("GET", "/auth/me", (ctx) => {
    sendJson(ctx.res, 200, publicUser(requireUser(ctx)));
  });

  // Development sign-in: no body, no bearer; it signs in as the seeded user.
  // Its failure answer is the one JSON error body of this service, because
  // the login page reads `error` from it.
  router.add("POST", "/dev/login", (ctx) => {
    const refusal = notPlainRequest(ctx);
    if (refusal !== null) {
      ctx.req.resume();
      sendJson(ctx.res, 400, { error: refusal });
      return;
    }
    const error = ctx.runtime.takeSignInFailure();
    if (error !== null) {
      sendJson(ctx.res, 403, { error });
      return;
    }
    const user = ctx.runtime.store.userByEmail(PRIMARY_USER_EMAIL)!;
    sendJson(ctx.res, 200, { token: ctx.runtime.store.issueToken(user.id) });
  });

  router.add("GET", "/auth/github", browserSignIn);
  router.add("GET", "/auth/google/signin", browserSignIn);
}

// The login page sends this sign-in as a plain request, so that the browser
// sends it without a preflight; one that carries more is refused, so a page
// that starts sending more is caught.
function notPlainRequest(ctx: RequestContext): string | null {
  const headers = ctx.req.headers;
  if (headers.authorization !== undefined) return "dev sign-in takes no bearer token";
  if (headers["content-type"] !== undefined) return "dev sign-in takes no content type";
  const length = headers["content-length"];
  if (headers["transfer-encoding"] !== undefined || (length !== undefined && length !== "0")) {
    return "dev sign-in takes no body";
  }
  return null;
}

function failIfScripted(ctx: RequestContext): void {
  const error = ctx.runtime.takeSignInFailure();
  if (error !== null) throw new HttpError(401, error);
}

function signedIn(ctx: RequestContext, user: User, status = 200): void {
  sendJson(ctx.res, status, { token: ctx.runtime.store.issueToken(user.id), user: publicUser(user) });
}

// The provider's pages are out of reach here, so the sign-in succeeds at once
// for the seeded user (or fails with the scripted error) and the browser is
// sent straight back.
function browserSignIn(ctx: RequestContext): void {
  if (isAccountConnection(ctx)) return connectAccountPage(ctx);
  const client = ctx.query.get("client");
  let target: URL;
  if (client === "desktop") {
    target = new URL(DESKTOP_CALLBACK);
  } else if (client === "web") {
    target = returnAddress(ctx.query.get("returnTo"));
  } else {
    throw badRequest('client must be "desktop" or "web"');
  }
  const error = ctx.runtime.takeSignInFailure();
  if (error !== null) {
    target.searchParams.set("error", error);
  } else {
    const user = ctx.runtime.store.userByEmail(PRIMARY_USER_EMAIL)!;
    target.searchParams.set("token", ctx.runtime.store.issueToken(user.id));
  }
  ctx.res.setHeader("Location", target.toString());
  sendText(ctx.res, 302, "Redirecting back to Quenro");
}

// A token is only ever handed to an address of the app itself, never to
// whatever site a link names.
function returnAddress(returnTo: string | null): URL {
  if (returnTo === null) throw badRequest("returnTo is required");
  let url: URL;
  try {
    url = new URL(returnTo);
  } catch {
    throw badRequest("returnTo must be an absolute address");
  }
  if (!isAllowedOrigin(url.origin)) throw badRequest("returnTo must be an address of the app");
  return url;
}
