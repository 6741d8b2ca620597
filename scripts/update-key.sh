#!/usr/bin/env bash
# Makes the update signing key pair of local and test builds once, in
# build/update-key/: minisign.pub goes into the program as a build setting, the
# stand-in service signs its test packages with secret.json. A release build
# sets its own public key instead.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/update-key
if [ -s "$out/minisign.pub" ] && [ -s "$out/secret.json" ]; then exit 0; fi
mkdir -p "$out"
(cd service && npx --no-install tsx scripts/make-update-key.ts "../$out") >/dev/null
