import { readAnswerText } from "./readTextUpTo";
import { getServerUrl, getToken } from "./session";

export interface ApiRequestOptions extends Omit<RequestInit, "body" | "headers" | "method"> {
  auth?: boolean;
  method?: string;
  body?: string;
  headers?: Record<string, string>;
}

// Pages often ask for the same list from several places at once; identical
// reads in flight share one request and one answer.
const inFlight = new Map<string, Promise<unknown>>();

export function apiRequest<T = unknown>(path: string, options: ApiRequestOptions = {}): Promise<T> {
  const url = getServerUrl() + path;
  const method = options.method ?? "GET";
  const shareable = method.toUpperCase() === "GET" && options.body === undefined;
  if (shareable) {
    const pending = inFlight.get(url);
    if (pending) return pending as Promise<T>;
  }
  const request = send<T>(url, method, options);
  if (!shareable) return request;
  inFlight.set(url, request);
  const release = () => {
    if (inFlight.get(url) === request) inFlight.delete(url);
  };
  request.then(release, release);
  return request;
}

async function send<T>(url: string, method: string, options: ApiRequestOptions): Promise<T> {
  const { auth, headers: given, body, method: _method, ...rest } = options;
  const headers = new Headers(given);
  headers.set("Content-Type", "application/json");
  if (auth) {
    const token = getToken();
    if (token) headers.set("Authorization", `Bearer ${token}`);
  }
  const response = await fetch(url, { ...rest, method, headers, body });
  if (!response.ok) throw new Error(await failureText(response));
  // A write that has nothing to say (204, or an empty body) answers undefined.
  if (response.status === 204) return undefined as T;
  const text = await response.text();
  return (text === "" ? undefined : JSON.parse(text)) as T;
}

async function failureText(response: Response): Promise<string> {
  const text = await readAnswerText(response);
  return text !== "" ? text : `${response.status} ${response.statusText}`;
}
