import { createHash } from "node:crypto";
import { signatureFileText, type UpdateKey } from "./minisign.ts";

// What the update endpoint offers: one package for every target, signed with
// the configured key. A "bad signature" offer signs other bytes than it
// serves, so the signature is well-formed but does not verify.
export interface UpdateOffer {
  version: string;
  notes: string | null;
  pubDate: string;
  packageBytes: Buffer;
  badSignature: boolean;
}

export function packageFileName(target: string, version: string): string {
  return `quenro-${version}-${target}.pkg`;
}

export function signOffer(key: UpdateKey, offer: UpdateOffer, fileName: string): string {
  const signed = offer.badSignature ? tampered(offer.packageBytes) : offer.packageBytes;
  const timestamp = Math.floor(Date.parse(offer.pubDate) / 1000);
  return signatureFileText(key, signed, `timestamp:${timestamp}\tfile:${fileName}\thashed`);
}

export function packageDigest(offer: UpdateOffer): string {
  return createHash("sha256").update(offer.packageBytes).digest("hex");
}

function tampered(bytes: Buffer): Buffer {
  const copy = Buffer.from(bytes.length === 0 ? Buffer.from([0]) : bytes);
  copy[copy.length - 1] = copy[copy.length - 1]! ^ 0x01;
  return copy;
}
