#!/usr/bin/env bash
# Runs every benchmark of the linux build, passing on this script's arguments
# (`make bench`: none, full size; `make test`: --smoke, small input, once).
set -euo pipefail
cd "$(dirname "$0")/.."
found=0
for bench in build/linux/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  found=1
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
if [ "$found" = 0 ]; then
  echo "no benchmarks built in build/linux/bench" >&2
  exit 1
fi
# The window against a bare WebKitGTK window, both driven by WebKitWebDriver
# through the end-to-end tests' packages.
echo "== window"
if [ ! -d tests/e2e/node_modules ]; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
node bench/window/window_bench.mjs "$@"
echo "== front end (Chromium)"
npm --prefix web run --silent bench -- "$@"
