import { invokeCommand, isInShell } from "../native/commandInterface";

export interface HostInfo {
  platform: string;
  hostname: string;
  os_version: string;
  workdir: string;
}

// This computer's description, or nothing outside the shell or when the
// shell cannot say.
export async function probeHostInfo(): Promise<HostInfo | null> {
  if (!isInShell()) return null;
  try {
    const info = await invokeCommand<HostInfo>("host_info");
    return {
      platform: info.platform,
      hostname: info.hostname,
      os_version: info.os_version,
      workdir: info.workdir,
    };
  } catch (error) {
    console.warn("[hostHarness] host_info unavailable:", error);
    return null;
  }
}

export function localHarnessRecord(info: HostInfo, targetId: string): Record<string, unknown> {
  return {
    kind: "workstation",
    targetId,
    platform: info.platform,
    name: info.hostname ? info.hostname : "This computer",
    hostname: info.hostname,
    osVersion: info.os_version,
    workdir: info.workdir,
  };
}
