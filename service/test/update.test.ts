import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { reset, useService } from "./helpers.ts";
import { minisignVerify } from "./minisignVerify.ts";
import { loadUpdateKey, publicKeyFileText } from "../src/update/minisign.ts";

// A real key pair made by the script, as the build and the Makefile make one.
const keyDir = mkdtempSync(join(tmpdir(), "quenro-update-key-"));
process.on("exit", () => rmSync(keyDir, { recursive: true, force: true }));
execFileSync(process.execPath, ["--import", "tsx", "scripts/make-update-key.ts", keyDir], { stdio: "ignore" });
const publicKeyFile = readFileSync(join(keyDir, "minisign.pub"), "utf8");
const updateKey = loadUpdateKey(JSON.parse(readFileSync(join(keyDir, "secret.json"), "utf8")));

const h = useService({ updateKey });
beforeEach(() => reset(h));

const packageBytes = Buffer.from("Quenro 1.7.0 installer\n".repeat(500));

async function offer(extra: Record<string, unknown> = {}) {
  const answer = await h.call("/__test/update", {
    method: "PUT",
    body: { version: "1.7.0", notes: "Faster sync.", pub_date: "2024-05-14T09:00:00Z", package: packageBytes.toString("base64"), ...extra },
  });
  assert.equal(answer.status, 200, answer.text);
}

async function download(url: string): Promise<Buffer> {
  const res = await fetch(url);
  assert.equal(res.status, 200);
  return Buffer.from(await res.arrayBuffer());
}

const hasMinisign = spawnSync("minisign", ["-v"]).status === 0;

describe("update key files", () => {
  it("writes a 114-character minisign public key file whose Base64 is 152 characters", () => {
    assert.equal(publicKeyFile.length, 114);
    assert.equal(Buffer.from(publicKeyFile).toString("base64").length, 152);
    assert.match(publicKeyFile, /^untrusted comment: .*\nRW[A-Za-z0-9+/]{54}\n$/);
    // The secret key file reproduces the same public key.
    assert.equal(publicKeyFileText(updateKey), publicKeyFile);
  });

  it("refuses a secret key whose public half does not belong to its seed", () => {
    const file = JSON.parse(readFileSync(join(keyDir, "secret.json"), "utf8"));
    const secret = Buffer.from(file.secret_key, "base64");
    secret[40] ^= 1;
    assert.throws(() => loadUpdateKey({ ...file, secret_key: secret.toString("base64") }), /does not match/);
  });
});

describe("update endpoint", () => {
  it("answers 204 with no body while nothing newer is offered", async () => {
    for (const current of ["1.6.0", "1.7.0", "2.0.0"]) {
      if (current !== "1.6.0") await offer();
      const answer = await h.call(`/api/desktop/update/linux/${current}`);
      assert.equal(answer.status, 204, current);
      assert.equal(answer.text, "");
    }
  });

  it("offers a newer version whose package verifies against the public key", async () => {
    await offer();
    const answer = await h.call("/api/desktop/update/windows/1.6.0");
    assert.equal(answer.status, 200);
    assert.deepEqual(Object.keys(answer.json).sort(), ["notes", "pub_date", "signature", "url", "version"]);
    assert.equal(answer.json.version, "1.7.0");
    assert.equal(answer.json.notes, "Faster sync.");
    assert.equal(answer.json.pub_date, "2024-05-14T09:00:00Z");

    const bytes = await download(answer.json.url);
    assert.ok(bytes.equals(packageBytes));
    const signature = Buffer.from(answer.json.signature, "base64").toString("utf8");
    assert.deepEqual(minisignVerify(publicKeyFile, signature, bytes), { ok: true });
    assert.match(signature.split("\n")[2]!, /^trusted comment: timestamp:1715677200\tfile:quenro-1\.7\.0-windows\.pkg/);
    // Any other bytes fail against the same signature.
    assert.equal(minisignVerify(publicKeyFile, signature, Buffer.concat([bytes, Buffer.from("x")])).ok, false);
  });

  it("can serve a well-formed signature that does not verify", async () => {
    await offer({ bad_signature: true });
    const record = (await h.call("/api/desktop/update/linux/1.6.0")).json;
    const signature = Buffer.from(record.signature, "base64").toString("utf8");
    assert.deepEqual(minisignVerify(publicKeyFile, signature, await download(record.url)), { ok: false, reason: "signature verification failed" });
  });

  it("is verified by the minisign tool itself", { skip: !hasMinisign && "minisign is not installed" }, async () => {
    for (const bad of [false, true]) {
      await offer({ bad_signature: bad });
      const record = (await h.call("/api/desktop/update/linux/1.6.0")).json;
      const dir = mkdtempSync(join(tmpdir(), "quenro-minisign-"));
      try {
        writeFileSync(join(dir, "pkg"), await download(record.url));
        writeFileSync(join(dir, "pkg.minisig"), Buffer.from(record.signature, "base64"));
        const result = spawnSync("minisign", ["-V", "-q", "-p", join(keyDir, "minisign.pub"), "-m", join(dir, "pkg")]);
        assert.equal(result.status === 0, !bad, result.stderr.toString());
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    }
  });

  it("withdraws an offer, and refuses malformed versions and targets", async () => {
    await offer();
    await h.call("/__test/update", { method: "DELETE" });
    assert.equal((await h.call("/api/desktop/update/linux/1.6.0")).status, 204);
    assert.equal((await h.call("/api/desktop/packages/linux/1.7.0")).status, 404);
    for (const path of ["/api/desktop/update/linux/1.6", "/api/desktop/update/linux/v1.6.0", "/api/desktop/update/Lin%20ux/1.6.0"]) {
      assert.equal((await h.call(path)).status, 400, path);
    }
  });
});
