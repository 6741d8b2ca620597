import { createAsset, listWorlds } from "../api/resources";
import { getServerUrl, getToken } from "../api/session";
import { NOT_IN_SHELL, errorText, invokeCommand, isInShell, loadShellInterface } from "./commandInterface";

export type RegistrationResult =
  | { kind: "skipped"; reason: string }
  | { kind: "error"; message: string }
  | { kind: "already-configured"; assetId: string }
  | { kind: "registered"; assetId: string; sceneId: string; sceneName: string };

interface ControlStatus {
  configured?: boolean;
  target_asset_id?: string | null;
}

function platformString(): string {
  return navigator.platform || navigator.userAgent;
}

export function isMacPlatform(platform: string = platformString()): boolean {
  return /mac|darwin/i.test(platform);
}

export function workstationExternalId(now = Date.now(), random = Math.random()): string {
  return `mac-${now.toString(36)}-${Math.floor(random * 1_000_000).toString(36)}`;
}

// Makes this Mac an asset of the user's first world and points the heartbeat
// channel at it; never fails, the result says how far it got.
export async function registerMacWorkstation(): Promise<RegistrationResult> {
  if (!isInShell()) return { kind: "skipped", reason: NOT_IN_SHELL };
  if (!isMacPlatform()) return { kind: "skipped", reason: "not a Mac" };
  const token = getToken();
  if (!token) return { kind: "skipped", reason: "no auth token" };
  try {
    await loadShellInterface();
  } catch (error) {
    return { kind: "skipped", reason: `shell command interface unavailable: ${errorText(error)}` };
  }

  let status: ControlStatus;
  try {
    status = (await invokeCommand<ControlStatus>("control_status")) ?? {};
  } catch (error) {
    return { kind: "error", message: `control_status: ${errorText(error)}` };
  }
  if (status.configured === true && status.target_asset_id) {
    return { kind: "already-configured", assetId: status.target_asset_id };
  }

  let world;
  try {
    world = (await listWorlds())[0];
  } catch (error) {
    return { kind: "error", message: `listRoots: ${errorText(error)}` };
  }
  if (!world) return { kind: "skipped", reason: "no scenes yet — create a world first" };

  let asset;
  try {
    asset = await createAsset(world.id, {
      name: navigator.userAgent.includes("Mac") ? "This Mac" : "Workstation",
      type: "macos/workstation",
      externalId: workstationExternalId(),
      metadata: { source: "quenro-desktop" },
    });
  } catch (error) {
    return { kind: "error", message: `create asset: ${errorText(error)}` };
  }

  try {
    await invokeCommand("control_connect", {
      serverUrl: getServerUrl(),
      userToken: token,
      targetAssetId: asset.id,
      heartbeatFields: null,
    });
  } catch (error) {
    return { kind: "error", message: `control_connect: ${errorText(error)}` };
  }
  return { kind: "registered", assetId: asset.id, sceneId: world.id, sceneName: world.name };
}
