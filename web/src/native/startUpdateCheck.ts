import { isInShell } from "./commandInterface";

interface UpdaterChunk {
  checkForAppUpdate(): Promise<void>;
}

const loadUpdater = (): Promise<UpdaterChunk> => import("./updater");

// Starts the update check after a confirmed sign-in. Only the shell has an
// updater to ask: a plain browser neither loads the update chunk nor makes a
// call that could only fail.
export function startUpdateCheck(load: () => Promise<UpdaterChunk> = loadUpdater): void {
  if (!isInShell()) return;
  load().then(
    (updater) => updater.checkForAppUpdate(),
    (error) => console.error("[updater]", error),
  );
}
