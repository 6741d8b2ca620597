#!/usr/bin/env bash
# The end-to-end tests: the real program under a private Xvfb, driven through
# WebKitWebDriver, with the stand-in service where a test needs it. Each test
# file starts and tears down its own X server, driver and program.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/linux/quenro ]; then
  echo "test-e2e: build/linux/quenro is missing; run 'make build-linux' first" >&2
  exit 1
fi
if [ ! -d tests/e2e/node_modules ]; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
cd tests/e2e
exec node --test --test-concurrency=1 --test-timeout=180000 tests/
