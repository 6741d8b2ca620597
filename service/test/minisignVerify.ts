import { createHash, createPublicKey, verify } from "node:crypto";

// An independent check of a minisign signature, step for step as minisign
// verifies one: key ids must agree, the file signature is over BLAKE2b-512 of
// the file for "ED" (over the file itself for "Ed"), and the global signature
// covers the file signature followed by the trusted comment.
export function minisignVerify(publicKeyFile: string, signatureFile: string, data: Buffer): { ok: boolean; reason?: string } {
  const keyLines = publicKeyFile.split("\n");
  if (!keyLines[0]!.startsWith("untrusted comment: ") || keyLines.length !== 3 || keyLines[2] !== "") {
    return { ok: false, reason: "public key file malformed" };
  }
  const key = Buffer.from(keyLines[1]!, "base64");
  if (key.length !== 42 || key.subarray(0, 2).toString() !== "Ed") return { ok: false, reason: "public key malformed" };
  const publicKey = createPublicKey({ key: { kty: "OKP", crv: "Ed25519", x: key.subarray(10).toString("base64url") }, format: "jwk" });

  const lines = signatureFile.split("\n");
  if (lines.length !== 5 || lines[4] !== "" || !lines[0]!.startsWith("untrusted comment: ") || !lines[2]!.startsWith("trusted comment: ")) {
    return { ok: false, reason: "signature file malformed" };
  }
  const sig = Buffer.from(lines[1]!, "base64");
  const algorithm = sig.subarray(0, 2).toString();
  if (sig.length !== 74 || (algorithm !== "ED" && algorithm !== "Ed")) return { ok: false, reason: "signature malformed" };
  if (!sig.subarray(2, 10).equals(key.subarray(2, 10))) return { ok: false, reason: "key id mismatch" };
  const message = algorithm === "ED" ? createHash("blake2b512").update(data).digest() : data;
  if (!verify(null, message, publicKey, sig.subarray(10))) return { ok: false, reason: "signature verification failed" };
  const trustedComment = lines[2]!.slice("trusted comment: ".length);
  const globalSignature = Buffer.from(lines[3]!, "base64");
  const covered = Buffer.concat([sig.subarray(10), Buffer.from(trustedComment, "utf8")]);
  if (!verify(null, covered, publicKey, globalSignature)) return { ok: false, reason: "trusted comment verification failed" };
  return { ok: true };
}
