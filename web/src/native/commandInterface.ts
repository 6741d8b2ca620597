// The front end's only door to the desktop program: the command interface the
// shell injects before any script of the page runs. Its presence is the one
// sign that the page runs inside the shell.

export interface ProgressStream {
  __progressStream__: number;
}

export interface ShellInterface {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  createProgressStream(onMessage: (message: unknown) => void): ProgressStream;
}

declare global {
  interface Window {
    __QUENRO_SHELL__?: ShellInterface;
  }
}

export function isInShell(): boolean {
  return typeof window !== "undefined" && window.__QUENRO_SHELL__ !== undefined;
}

export const NOT_IN_SHELL = "the page is not running inside the Quenro desktop shell";

export async function loadShellInterface(): Promise<ShellInterface> {
  const shell = window.__QUENRO_SHELL__;
  if (!shell) throw new Error(`shell command interface unavailable: ${NOT_IN_SHELL}`);
  return shell;
}

export async function invokeCommand<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const shell = await loadShellInterface();
  return (await shell.invoke(name, args)) as T;
}

export async function createProgressStream(onMessage: (message: unknown) => void): Promise<ProgressStream> {
  const shell = await loadShellInterface();
  return shell.createProgressStream(onMessage);
}

export function openExternal(url: string): Promise<void> {
  return invokeCommand<void>("plugin:opener|open_url", { url });
}

// How the web view itself shows a failure: an error as its kind and message,
// a rejected text as the text.
export function errorText(error: unknown): string {
  return String(error);
}
