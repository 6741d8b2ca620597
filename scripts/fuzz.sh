#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (default 10), each
# starting from its checked-in corpus in tests/fuzz/corpus/<target>. New
# inputs go to a temporary folder, so the checked-in corpus stays as it is.
# A finding stops the run, with the crashing input kept in build/fuzz-findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build=build/sanitize
findings=build/fuzz-findings
mkdir -p "$findings"
work=$(mktemp -d /tmp/quenro-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
# What the targets make for themselves (the path guard's home with its links)
# lands in this run's folder too, so the clean-up takes this run's and leaves
# every other run's alone.
export TMPDIR="$work"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets run side by side, as many at a time as there are cores: each is
# one process on one core, and -max_total_time counts wall time.
targets=(path_guard command_arguments control_bodies channel_file)
parallel=$(nproc)
fuzz_one() {
    local target=$1
    mkdir -p "$work/$target"
    "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=0 \
        -artifact_prefix="$findings/${target}-" "$work/$target" "tests/fuzz/corpus/$target" 2>"$work/$target.log"
}
status=0
for ((first = 0; first < ${#targets[@]}; first += parallel)); do
    batch=("${targets[@]:first:parallel}")
    pids=()
    for target in "${batch[@]}"; do
        echo "fuzz: $target for ${seconds}s"
        fuzz_one "$target" &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        target=${batch[$i]}
        if wait "${pids[$i]}"; then
            grep -E '^Done [0-9]+ runs' "$work/$target.log" | tail -n 1 || true
        else
            tail -n 40 "$work/$target.log"
            echo "fuzz: $target found a fault (input in $findings)" >&2
            status=1
        fi
    done
    [ "$status" -eq 0 ] || exit "$status"
done
