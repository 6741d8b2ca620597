import { createHash, createPrivateKey, createPublicKey, generateKeyPairSync, randomBytes, sign, type KeyObject } from "node:crypto";

// minisign key and signature files, made with Node's own Ed25519 and
// BLAKE2b-512. Formats, byte for byte:
//   public key file: "untrusted comment: <text>\n" + Base64("Ed" || key id (8) || public key (32)) + "\n"
//   signature file:  "untrusted comment: <text>\n" + Base64("ED" || key id (8) || Ed25519(BLAKE2b-512(file))) + "\n"
//                    "trusted comment: <text>\n" + Base64(Ed25519(signature (64) || trusted comment text)) + "\n"
// Our secret key file is JSON of our own: `key_id` (the 8 key-id bytes in the
// order of the key line, as 16 lower-case hex digits) and `secret_key` (Base64
// of the 64-byte secret key: the 32-byte seed followed by the public key).

export interface UpdateKey {
  keyId: Buffer;
  privateKey: KeyObject;
  publicKey: Buffer;
}

export interface SecretKeyFile {
  key_id: string;
  secret_key: string;
}

// DER prefix of a PKCS #8 Ed25519 private key; the 32-byte seed follows it.
const PKCS8_ED25519_PREFIX = Buffer.from("302e020100300506032b657004220420", "hex");

export function generateUpdateKey(): UpdateKey {
  const { privateKey } = generateKeyPairSync("ed25519");
  return { keyId: randomBytes(8), privateKey, publicKey: rawPublicKey(privateKey) };
}

export function secretKeyFile(key: UpdateKey): SecretKeyFile {
  const seed = Buffer.from(key.privateKey.export({ format: "jwk" }).d!, "base64url");
  return { key_id: key.keyId.toString("hex"), secret_key: Buffer.concat([seed, key.publicKey]).toString("base64") };
}

export function loadUpdateKey(value: unknown): UpdateKey {
  const file = value as Partial<SecretKeyFile> | null;
  if (typeof file?.key_id !== "string" || !/^[0-9a-f]{16}$/.test(file.key_id)) {
    throw new Error("update key: key_id must be 16 lower-case hexadecimal digits");
  }
  const secret = typeof file.secret_key === "string" ? Buffer.from(file.secret_key, "base64") : Buffer.alloc(0);
  if (secret.length !== 64) throw new Error("update key: secret_key must be 64 bytes in Base64");
  const privateKey = createPrivateKey({
    key: Buffer.concat([PKCS8_ED25519_PREFIX, secret.subarray(0, 32)]),
    format: "der",
    type: "pkcs8",
  });
  const publicKey = rawPublicKey(privateKey);
  if (!publicKey.equals(secret.subarray(32))) throw new Error("update key: secret_key's public half does not match its seed");
  return { keyId: Buffer.from(file.key_id, "hex"), privateKey, publicKey };
}

// minisign shows the key id as the hexadecimal of a little-endian number.
export function keyIdText(key: UpdateKey): string {
  return Buffer.from(key.keyId).reverse().toString("hex").toUpperCase();
}

export function publicKeyFileText(key: UpdateKey): string {
  const line = Buffer.concat([Buffer.from("Ed"), key.keyId, key.publicKey]).toString("base64");
  return `untrusted comment: minisign public key: ${keyIdText(key)}\n${line}\n`;
}

export function signatureFileText(key: UpdateKey, data: Buffer, trustedComment: string): string {
  const digest = createHash("blake2b512").update(data).digest();
  const signature = sign(null, digest, key.privateKey);
  const globalSignature = sign(null, Buffer.concat([signature, Buffer.from(trustedComment, "utf8")]), key.privateKey);
  return (
    "untrusted comment: signature from minisign secret key\n" +
    Buffer.concat([Buffer.from("ED"), key.keyId, signature]).toString("base64") +
    "\n" +
    `trusted comment: ${trustedComment}\n` +
    globalSignature.toString("base64") +
    "\n"
  );
}

function rawPublicKey(privateKey: KeyObject): Buffer {
  return Buffer.from(createPublicKey(privateKey).export({ format: "jwk" }).x!, "base64url");
}
