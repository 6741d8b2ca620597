#!/usr/bin/env bash
# Everything `make test` runs, in order; the first failure stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== native tests (linux build)"
ctest --test-dir build/linux --output-on-failure -j "$jobs"

echo "== native tests (windows build, under Wine)"
bash scripts/test-windows.sh

if [ -f service/package.json ]; then
  echo "== stand-in service tests"
  npm --prefix service test --silent
fi

if [ -f web/package.json ]; then
  echo "== front-end unit tests"
  npm --prefix web test --silent
fi

if [ -f tests/e2e/package.json ]; then
  echo "== end-to-end tests"
  bash scripts/test-e2e.sh
fi

if [ -f scripts/bench.sh ]; then
  echo "== benchmarks (smoke run on small input)"
  bash scripts/bench.sh --smoke
fi
