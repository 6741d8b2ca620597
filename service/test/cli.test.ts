import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const READY = /^stand-in service listening on http:\/\/127\.0\.0\.1:(\d+)$/m;
const children: ChildProcess[] = [];
after(() => children.forEach((child) => child.kill()));

// Starts the service as the Makefile does and waits (bounded) for its ready line.
function start(args: string[]): Promise<{ base: string; child: ChildProcess }> {
  const child = spawn(process.execPath, ["--import", "tsx", "src/main.ts", "--port", "0", ...args], { stdio: ["ignore", "pipe", "pipe"] });
  children.push(child);
  return new Promise((resolve, reject) => {
    let output = "";
    const timer = setTimeout(() => reject(new Error(`no ready line: ${output}`)), 15_000);
    child.stdout!.on("data", (chunk) => {
      output += chunk;
      const match = READY.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve({ base: `http://127.0.0.1:${match[1]}`, child });
      }
    });
    child.on("exit", (code) => reject(new Error(`exited with ${code}: ${output}`)));
  });
}

describe("command line", () => {
  it("keeps the test control off unless started with --test", async () => {
    const plain = await start([]);
    assert.equal((await fetch(`${plain.base}/__test/reset`, { method: "POST" })).status, 404);
    const testing = await start(["--test"]);
    assert.equal((await fetch(`${testing.base}/__test/reset`, { method: "POST" })).status, 200);
  });

  it("offers the package given by --update-package, signed with --update-key", async () => {
    const dir = mkdtempSync(join(tmpdir(), "quenro-cli-"));
    try {
      spawnSync(process.execPath, ["--import", "tsx", "scripts/make-update-key.ts", dir], { stdio: "ignore" });
      writeFileSync(join(dir, "setup.pkg"), "installer bytes");
      const { base } = await start(["--update-key", join(dir, "secret.json"), "--update-package", join(dir, "setup.pkg"), "--update-version", "1.8.0"]);
      const record = (await (await fetch(`${base}/api/desktop/update/linux/1.6.0`)).json()) as { version: string; url: string };
      assert.equal(record.version, "1.8.0");
      assert.equal(await (await fetch(record.url)).text(), "installer bytes");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("refuses bad arguments with a usage line", () => {
    for (const args of [["--port", "70000"], ["--update-package", "/nonexistent"], ["--colour"]]) {
      const result = spawnSync(process.execPath, ["--import", "tsx", "src/main.ts", ...args], { encoding: "utf8", timeout: 15_000 });
      assert.equal(result.status, 2, args.join(" "));
      assert.match(result.stderr, /usage: /);
    }
  });
});
