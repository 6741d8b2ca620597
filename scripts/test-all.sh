#!/usr/bin/env bash
# Everything `make test` runs, in order; the first failure stops the run. The
# last lines repeat each runner's summary and add the totals.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=$(mktemp -d /tmp/quenro-test-logs.XXXXXX)
trap 'rm -rf "$logs"' EXIT

stage() {  # stage NAME COMMAND...: runs one test runner, keeping its output for the recap
    local name=$1; shift
    echo "== $name"
    "$@" 2>&1 | tee "$logs/$name.log"
    return "${PIPESTATUS[0]}"
}

stage native-linux ctest --test-dir build/linux --output-on-failure -j "$jobs"
stage native-windows bash scripts/test-windows.sh
[ -f service/package.json ] && stage service npm --prefix service test --silent
[ -f web/package.json ] && stage web-unit npm --prefix web test --silent
[ -f web/package.json ] && stage web-browser npm --prefix web run --silent test:browser
[ -f tests/e2e/package.json ] && stage end-to-end bash scripts/test-e2e.sh
if [ -f web/package.json ]; then
    echo "== bundle budget"
    npm --prefix web run --silent bundle-budget
fi
if [ -f scripts/bench.sh ]; then
    echo "== benchmarks (smoke run on small input)"
    bash scripts/bench.sh --smoke
fi

echo
echo "== summary"
passed=0 failed=0 skipped=0
for log in "$logs"/*.log; do
    name=$(basename "$log" .log)
    text=$(sed 's/\x1b\[[0-9;]*m//g' "$log")
    if line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' <<<"$text" | tail -n 1); then
        f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
        t=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
        passed=$((passed + t - f)); failed=$((failed + f))
        echo "$name: $line"
    elif grep -qE '^# pass [0-9]+' <<<"$text"; then
        p=$(grep -E '^# pass [0-9]+' <<<"$text" | tail -n 1 | awk '{print $3}')
        f=$(grep -E '^# fail [0-9]+' <<<"$text" | tail -n 1 | awk '{print $3}')
        s=$(grep -E '^# skipped [0-9]+' <<<"$text" | tail -n 1 | awk '{print $3}')
        passed=$((passed + p)); failed=$((failed + ${f:-0})); skipped=$((skipped + ${s:-0}))
        echo "$name: $p passed, ${f:-0} failed, ${s:-0} skipped"
    elif line=$(grep -E '^ *Tests +[0-9]+ passed' <<<"$text" | tail -n 1); then
        p=$(sed -E 's/.*Tests +([0-9]+) passed.*/\1/' <<<"$line")
        f=$(grep -oE '[0-9]+ failed' <<<"$line" | awk '{print $1}')
        s=$(grep -oE '[0-9]+ skipped' <<<"$line" | awk '{print $1}')
        passed=$((passed + p)); failed=$((failed + ${f:-0})); skipped=$((skipped + ${s:-0}))
        echo "$name: $p passed, ${f:-0} failed, ${s:-0} skipped"
    fi
done
echo "total: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
