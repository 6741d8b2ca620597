import { readFileSync } from "node:fs";
import { parseArgs } from "node:util";
import { createService } from "./app.ts";
import { loadUpdateKey, type UpdateKey } from "./update/minisign.ts";
import type { UpdateOffer } from "./update/offer.ts";
import { parseVersion } from "./update/version.ts";

const USAGE = `usage: npm --prefix service start -- [--port PORT] [--test] [--log-requests]
    [--update-key SECRET_JSON] [--update-package FILE] [--update-version VERSION] [--update-notes TEXT]
    [--seed-password TEXT]`;

function fail(message: string): never {
  process.stderr.write(`stand-in service: ${message}\n${USAGE}\n`);
  process.exit(2);
}

function options() {
  try {
    return parseArgs({
      options: {
        port: { type: "string", default: "8787" },
        test: { type: "boolean", default: false },
        "log-requests": { type: "boolean", default: false },
        "update-key": { type: "string" },
        "update-package": { type: "string" },
        "update-version": { type: "string", default: "1.7.0" },
        "update-notes": { type: "string" },
        // The seeded accounts' password; README gives the default.
        "seed-password": { type: "string", default: "difference-engine" },
      },
      strict: true,
    }).values;
  } catch (error) {
    fail((error as Error).message);
  }
}

const args = options();
const port = Number(args.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) fail(`invalid port: ${args.port}`);

let updateKey: UpdateKey | null = null;
if (args["update-key"] !== undefined) {
  try {
    updateKey = loadUpdateKey(JSON.parse(readFileSync(args["update-key"], "utf8")));
  } catch (error) {
    fail(`cannot load ${args["update-key"]}: ${(error as Error).message}`);
  }
}

let updateOffer: UpdateOffer | null = null;
if (args["update-package"] !== undefined) {
  if (!updateKey) fail("--update-package needs --update-key");
  if (!parseVersion(args["update-version"]!)) fail(`invalid --update-version: ${args["update-version"]}`);
  let packageBytes: Buffer;
  try {
    packageBytes = readFileSync(args["update-package"]);
  } catch (error) {
    fail(`cannot read ${args["update-package"]}: ${(error as Error).message}`);
  }
  updateOffer = {
    version: args["update-version"]!,
    notes: args["update-notes"] ?? null,
    pubDate: new Date().toISOString(),
    packageBytes,
    badSignature: false,
  };
}

const service = createService({
  testMode: args.test!,
  logRequests: args["log-requests"]!,
  seedPassword: args["seed-password"]!,
  updateKey,
  updateOffer,
});

try {
  const actualPort = await service.listen(port);
  process.stdout.write(`stand-in service listening on http://127.0.0.1:${actualPort}\n`);
} catch (error) {
  fail(`cannot listen on 127.0.0.1:${port}: ${(error as Error).message}`);
}

for (const signal of ["SIGINT", "SIGTERM"] as const) {
  process.on(signal, () => {
    void service.close().then(() => process.exit(0));
  });
}
