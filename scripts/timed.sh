#!/usr/bin/env bash
# timed.sh NAME COMMAND...: runs one build step and prints its wall time; the
# time is kept in build/stage-times/NAME for the summary of scripts/test-all.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1; shift
start=$(date +%s)
"$@"
seconds=$(( $(date +%s) - start ))
mkdir -p build/stage-times
echo "$seconds" >"build/stage-times/$name"
printf '== %s: %dm%02ds\n' "$name" $((seconds / 60)) $((seconds % 60))
