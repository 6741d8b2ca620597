import { SESSION_KEYS } from "../storageKeys";

// A browser sign-in leaves this page and comes back with its result in the
// address. Only a page that sent the browser away itself takes that result:
// a link that carries a token or a server must not sign anyone in.

const PENDING_KEY = SESSION_KEYS.signInPending;
const RESULT_KEYS = ["token", "error", "server"] as const;
const REMOVED_KEYS = [...RESULT_KEYS, "linked"];

export interface SignInReturn {
  token?: string;
  error?: string;
  server?: string;
}

export function noteBrowserSignInPending(): void {
  sessionStorage.setItem(PENDING_KEY, "1");
}

export function readSignInReturn(): SignInReturn | null {
  const url = new URL(window.location.href);
  if (!RESULT_KEYS.some((key) => url.searchParams.has(key))) return null;

  const pending = sessionStorage.getItem(PENDING_KEY) !== null;
  sessionStorage.removeItem(PENDING_KEY);
  let result: SignInReturn | null = null;
  if (pending) {
    result = {};
    for (const key of RESULT_KEYS) {
      const value = url.searchParams.get(key);
      if (value) result[key] = value;
    }
  }

  for (const key of REMOVED_KEYS) url.searchParams.delete(key);
  window.history.replaceState(window.history.state, "", url.pathname + url.search + url.hash);
  return result;
}

// Only a web address may become the service address; anything else (a
// javascript: or file: address, plain text) is dropped.
export function isWebAddress(text: string): boolean {
  try {
    const { protocol } = new URL(text);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}
