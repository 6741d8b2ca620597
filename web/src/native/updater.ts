// Loaded on its own after each confirmed sign-in, so the first screen never
// waits for it.
import { createProgressStream, invokeCommand } from "./commandInterface";

interface UpdateRecord {
  rid: number;
  version: string;
  currentVersion?: string;
  date?: string;
  body?: string | null;
  rawJson?: unknown;
}

export function updateQuestion(update: Pick<UpdateRecord, "version" | "body">): string {
  return `A new version (${update.version}) is available.\n\n${update.body ?? ""}\n\nDownload and install now?`;
}

export async function checkForAppUpdate(): Promise<void> {
  try {
    const update = await invokeCommand<UpdateRecord | null>("plugin:updater|check", {});
    if (!update) return;
    if (!window.confirm(updateQuestion(update))) return;
    // No progress is shown; the stream only satisfies the call.
    const onEvent = await createProgressStream(() => {});
    await invokeCommand("plugin:updater|download_and_install", { rid: update.rid, onEvent });
  } catch (error) {
    console.error("[updater]", error);
  }
}
