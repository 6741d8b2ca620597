// Stands in for the system's default browser: an `xdg-open` first on the
// program's PATH that fetches the address and follows its redirects, as a
// browser would, so the service's sign-in page sends it on to the program's
// loopback listener. It notes each address it was given and keeps the last
// page it ended on, once it has it whole.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export function makeFakeBrowser() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quenro-e2e-browser-"));
  const addresses = path.join(dir, "addresses");
  const page = path.join(dir, "page.html");
  const quoted = (text) => `'${text.replaceAll("'", "'\\''")}'`;
  fs.writeFileSync(
    path.join(dir, "xdg-open"),
    `#!/bin/sh
printf '%s\\n' "$1" >> ${quoted(addresses)}
curl -sS -L --max-redirs 5 --max-time 20 -o ${quoted(`${page}.part`)} "$1" || exit
exec mv ${quoted(`${page}.part`)} ${quoted(page)}
`,
    { mode: 0o755 },
  );
  return {
    env: { PATH: `${dir}:${process.env.PATH}` },
    addresses: () => (fs.existsSync(addresses) ? fs.readFileSync(addresses, "utf8").split("\n").filter(Boolean) : []),
    lastPage: () => (fs.existsSync(page) ? fs.readFileSync(page, "utf8") : null),
    forgetPage: () => fs.rmSync(page, { force: true }),
    remove: () => fs.rmSync(dir, { recursive: true, force: true }),
  };
}
