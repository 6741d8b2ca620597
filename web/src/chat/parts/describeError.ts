// Turns an error text, often a provider's raw answer, into a title a person
// can act on, the message worth reading and the raw text for the curious.

export interface ErrorDescription {
  title: string;
  message: string;
  raw: string;
  clean: boolean;
  tone: "error" | "status";
}

const STATUS_START = /^\[?[A-Za-z0-9_/.-]+\]?\s*\d{3}\b/;

export function describeError(text: string | null | undefined): ErrorDescription {
  const raw = (text ?? "").trim();
  if (/^cancell?ed$/i.test(raw)) {
    return { title: "Stopped", message: "The turn was cancelled before a reply finished.", raw, clean: true, tone: "status" };
  }
  if (!raw.includes("{") && !STATUS_START.test(raw)) {
    return { title: "Couldn't complete", message: raw, raw, clean: true, tone: "error" };
  }
  let rest = raw;
  let label: string | undefined;
  const bracket = /^\[([^\]]*)\]\s*/.exec(rest);
  if (bracket) {
    label = bracket[1];
    rest = rest.slice(bracket[0].length);
  }
  const leading = /^(\d{3})\b/.exec(rest);
  let code: number | undefined = leading ? Number(leading[1]) : undefined;
  let message = "";
  const brace = rest.indexOf("{");
  if (brace >= 0) {
    const body = parseObject(rest.slice(brace));
    const error = asObject(body?.error);
    message = firstText(error?.message, body?.message, error?.type) ?? "";
    if (code === undefined) code = asCode(error?.code) ?? asCode(error?.status);
  }
  if (message === "") {
    message = rest.replace(/^\d{3}\s*/, "").split(" :: ")[0]!.split("{")[0]!.trim();
  }
  return { title: errorTitle(code, message, label), message: message || raw, raw, clean: false, tone: "error" };
}

export function errorTitle(code: number | undefined, message: string, label?: string): string {
  const title = titleFor(code, message.toLowerCase());
  return label ? `${title} · ${label}` : title;
}

function titleFor(code: number | undefined, m: string): string {
  const has = (...words: string[]) => words.some((w) => m.includes(w));
  if (code === 429 || /quota|rate.?limit|resource_exhausted/.test(m)) return "Rate limit reached";
  if (code === 402 || has("credit")) return "Out of credits";
  if (code === 401 || code === 403 || has("unauthor", "api key", "permission")) return "Authentication failed";
  if (code === 404 || has("not found")) return "Not found";
  if (code === 408 || has("timed out", "timeout")) return "Timed out";
  if (code === 529 || has("overloaded")) return "Provider overloaded";
  if ((code !== undefined && code >= 500) || has("unavailable", "high demand")) return "Provider unavailable";
  if (code === 400 || has("invalid", "bad request")) return "Invalid request";
  return "Error";
}

function parseObject(text: string): Record<string, unknown> | undefined {
  try {
    return asObject(JSON.parse(text));
  } catch {
    return undefined;
  }
}

function asObject(value: unknown): Record<string, unknown> | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : undefined;
}

function firstText(...values: unknown[]): string | undefined {
  return values.find((v): v is string => typeof v === "string" && v.trim() !== "");
}

function asCode(value: unknown): number | undefined {
  const code = typeof value === "string" && /^\d+$/.test(value) ? Number(value) : value;
  return typeof code === "number" && Number.isFinite(code) ? code : undefined;
}
