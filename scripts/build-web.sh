#!/usr/bin/env bash
# Builds the front end into web/dist unless its inputs are the same as at the
# last build. The inputs are every file under web/ but the installed packages
# and the build outputs (the type check reads the tests too), the installed
# package versions and the built-in service address; they are compared by
# content, so an edited, added or removed file rebuilds whatever its time stamp.
# An unchanged front end keeps web/dist's files as they are, so the native
# build neither regenerates its asset table nor relinks the program.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f web/package.json ] || exit 0
service_url=${QUENRO_SERVICE_URL:-http://127.0.0.1:8787}
stamp=build/web-inputs.sha256

inputs_digest() {
  {
    echo "service address: $service_url"
    (cd web && find . \( -path ./node_modules -o -path ./dist -o -path ./dist-bench \) -prune -o -type f -print0 |
      LC_ALL=C sort -z | xargs -0 sha256sum)
    sha256sum web/node_modules/.package-lock.json 2>/dev/null || true
  } | sha256sum | cut -d' ' -f1
}

digest=$(inputs_digest)
if [ -f web/dist/index.html ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$digest" ]; then
  exit 0
fi
rm -f "$stamp"
QUENRO_SERVICE_URL=$service_url npm --prefix web run --silent build
mkdir -p build
echo "$digest" >"$stamp"
