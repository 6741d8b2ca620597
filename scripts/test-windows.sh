#!/usr/bin/env bash
# Runs the windows build's tests under Wine in a fresh, private Wine prefix so
# no test depends on this machine's state.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(mktemp -d /tmp/quenro-wine.XXXXXX)
cleanup() { WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; rm -rf "$prefix"; }
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || wine64 wineboot -i >/dev/null 2>&1 || true
# One test at a time: the process tests count processes across the whole Wine
# prefix, which a neighbouring test's children would disturb.
ctest --test-dir build/windows --output-on-failure
