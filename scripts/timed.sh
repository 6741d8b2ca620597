#!/usr/bin/env bash
# timed.sh NAME COMMAND...: runs one build step with NAME before each line of
# its output (`make test` runs its builds side by side) and prints its wall
# time, which it keeps in build/stage-times/NAME for the recap of
# scripts/test-all.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1; shift
start=$(date +%s)
"$@" 2>&1 | sed -u "s/^/[$name] /"
seconds=$(( $(date +%s) - start ))
mkdir -p build/stage-times
echo "$seconds" >"build/stage-times/$name"
printf '== %s: %dm%02ds\n' "$name" $((seconds / 60)) $((seconds % 60))
