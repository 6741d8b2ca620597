import { readAnswerText } from "../api/readTextUpTo";
import { withoutTrailingSlash } from "../api/session";

// A plain request on purpose: no body, no bearer, no content type, so it goes
// out without a preflight. Answers the token or fails with the service's
// `error` text (or the status when the answer has none).
export async function devLogin(server: string): Promise<string> {
  const response = await fetch(`${withoutTrailingSlash(server)}/dev/login`, { method: "POST" });
  const text = await readAnswerText(response);
  let answer: unknown = null;
  try {
    answer = JSON.parse(text);
  } catch {
    // Not JSON: the status speaks for it.
  }
  const field = (key: string) =>
    answer && typeof answer === "object" ? (answer as Record<string, unknown>)[key] : undefined;
  if (!response.ok) {
    const error = field("error");
    throw new Error(typeof error === "string" ? error : String(response.status));
  }
  const token = field("token");
  if (typeof token !== "string") throw new Error("the answer holds no token");
  return token;
}
