// Prints the size of the application script and the style sheet of web/dist,
// plain and as Brotli streams (as the program embeds them), and fails when one
// of them grows past the budget of the whole front end.
import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const dist = resolve(import.meta.dirname, "..", "dist");
const budgets = [
  { label: "application script", pattern: /^index-[\w-]+\.js$/, plain: 698_910, brotli: 187_057 },
  { label: "style sheet", pattern: /^index-[\w-]+\.css$/, plain: 169_591, brotli: 25_876 },
];

function brotliSize(bytes) {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

let files;
try {
  files = readdirSync(join(dist, "assets"));
} catch {
  console.error(`bundle budget: no build output in ${dist} (run npm --prefix web run build first)`);
  process.exit(2);
}

let failed = false;
for (const { label, pattern, plain, brotli } of budgets) {
  const matches = files.filter((f) => pattern.test(f));
  if (matches.length !== 1) {
    console.error(`bundle budget: expected one ${label} in dist/assets, found ${matches.length}`);
    failed = true;
    continue;
  }
  const bytes = readFileSync(join(dist, "assets", matches[0]));
  const compressed = brotliSize(bytes);
  const ok = bytes.length < plain && compressed < brotli;
  if (!ok) failed = true;
  console.log(
    `${label} ${matches[0]}: ${bytes.length} bytes (limit ${plain}), ` +
      `brotli ${compressed} bytes (limit ${brotli}) ${ok ? "ok" : "OVER BUDGET"}`,
  );
}
// Scripts and sheets loaded later, by one start mode or one action only: shown
// so their growth is seen too, outside the budget of what every start loads.
for (const file of files.filter((f) => /\.(js|css)$/.test(f) && !budgets.some(({ pattern }) => pattern.test(f)))) {
  const bytes = readFileSync(join(dist, "assets", file));
  console.log(`loaded on demand ${file}: ${bytes.length} bytes, brotli ${brotliSize(bytes)} bytes`);
}
process.exit(failed ? 1 : 0);
