// The stand-in service at the program's built-in service address, for the
// flows that use that address rather than the one the page stores (the
// updater's endpoint is compiled in). The address and the update public key
// are read from the build the tests run.
import fs from "node:fs";
import net from "node:net";
import path from "node:path";

import { quenroBinary, repoRoot } from "./harness.js";
import { startProcess, stopProcess, waitForLine } from "./processes.js";

const buildDir = path.dirname(quenroBinary);
const updateKeyDir = path.join(repoRoot, "build/update-key");

function cacheValue(name) {
  const cache = fs.readFileSync(path.join(buildDir, "CMakeCache.txt"), "utf8");
  const line = cache.split("\n").find((entry) => entry.startsWith(`${name}:`));
  return line === undefined ? undefined : line.slice(line.indexOf("=") + 1);
}

// What the build compiled in, and whether the signing key of the test
// packages is the one it trusts.
export function builtInSettings() {
  const serviceUrl = cacheValue("QUENRO_SERVICE_URL");
  const publicKeyFile = path.join(updateKeyDir, "minisign.pub");
  const trustsTestKey =
    fs.existsSync(publicKeyFile) && cacheValue("QUENRO_UPDATE_PUBKEY") === fs.readFileSync(publicKeyFile).toString("base64");
  return { serviceUrl, trustsTestKey, secretKeyFile: path.join(updateKeyDir, "secret.json") };
}

export function portIsFree(port, host = "127.0.0.1") {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.once("error", () => resolve(false));
    probe.listen(port, host, () => probe.close(() => resolve(true)));
  });
}

// Starts the stand-in with its test surface and the test signing key on the
// built-in address's port.
export async function startBuiltInService(settings) {
  const { port } = new URL(settings.serviceUrl);
  const child = startProcess("npm", [
    "--prefix", path.join(repoRoot, "service"), "start", "--",
    "--port", port, "--test", "--update-key", settings.secretKeyFile,
  ]);
  try {
    const match = await waitForLine(child, /listening on (http:\/\/127\.0\.0\.1:\d+)/, 60000, "stand-in service");
    return { url: match[1], stop: () => stopProcess(child) };
  } catch (error) {
    await stopProcess(child);
    throw error;
  }
}
