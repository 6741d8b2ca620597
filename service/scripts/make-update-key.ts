// Makes a test update key pair:
//   OUTDIR/minisign.pub  the minisign public key file (its Base64 is the
//                        updater's public-key setting)
//   OUTDIR/secret.json   the secret key, for `--update-key`
// Usage: npx --prefix service tsx service/scripts/make-update-key.ts OUTDIR
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { generateUpdateKey, publicKeyFileText, secretKeyFile } from "../src/update/minisign.ts";

const outDir = process.argv[2];
if (!outDir) {
  process.stderr.write("usage: make-update-key.ts OUTDIR\n");
  process.exit(2);
}
const key = generateUpdateKey();
mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, "minisign.pub"), publicKeyFileText(key));
writeFileSync(join(outDir, "secret.json"), JSON.stringify(secretKeyFile(key), null, 2) + "\n", { mode: 0o600 });
process.stdout.write(`wrote ${join(outDir, "minisign.pub")} and ${join(outDir, "secret.json")}\n`);
