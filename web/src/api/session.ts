import { BUILT_IN_SERVICE_URL } from "../config";
import { STORAGE_KEYS } from "../storageKeys";

const SERVER_KEY = STORAGE_KEYS.server;
const TOKEN_KEY = STORAGE_KEYS.token;

// Read afresh on every call: the sign-in page may change the address at any
// time, and every request takes its base from the moment it is built.
export function getServerUrl(): string {
  const stored = localStorage.getItem(SERVER_KEY);
  return stored ? stored : BUILT_IN_SERVICE_URL;
}

// One trailing "/" goes, no more: the address is otherwise kept as typed.
export function withoutTrailingSlash(url: string): string {
  return url.endsWith("/") ? url.slice(0, -1) : url;
}

export function setServerUrl(url: string): void {
  localStorage.setItem(SERVER_KEY, withoutTrailingSlash(url));
}

export function getToken(): string | null {
  return localStorage.getItem(TOKEN_KEY);
}

export function setToken(token: string): void {
  localStorage.setItem(TOKEN_KEY, token);
}

export function clearToken(): void {
  localStorage.removeItem(TOKEN_KEY);
}
