#!/usr/bin/env bash
# Everything `make test` runs, in order; the first failure stops the run. The
# last lines repeat each runner's summary and add the totals.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=$(mktemp -d /tmp/quenro-test-logs.XXXXXX)
declare -A beside_pid beside_start  # the stages running in the background
stop_beside() {
    local pid
    for pid in "${beside_pid[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
}
trap 'stop_beside; rm -rf "$logs"' EXIT

times=()  # "name seconds" of each stage, for the recap
run_start=$(date +%s)

stage() {  # stage NAME COMMAND...: runs one test runner, keeping its output for the recap
    local name=$1; shift
    local start status
    start=$(date +%s)
    echo "== $name"
    "$@" 2>&1 | tee "$logs/$name.log"
    status=${PIPESTATUS[0]}
    [ "${recap:-yes}" = yes ] || rm -f "$logs/$name.log"
    times+=("$name $(( $(date +%s) - start ))")
    echo "== $name: $(duration "${times[-1]##* }")"
    return "$status"
}
duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# beside NAME NICENESS COMMAND...: starts a stage in the background at that
# niceness, its output kept in its log until `join NAME` waits for it, shows
# the log and passes on its status.
beside() {
    local name=$1 niceness=$2; shift 2
    echo "== $name (runs beside the next stages; its output follows when it ends)"
    beside_start[$name]=$(date +%s)
    # A session of its own, so that a failure elsewhere stops all of it. Where
    # the kernel groups processes by session (autogroup), it shares the cores
    # between sessions first, so that a niceness set inside one would rank its
    # processes only against each other: the session's own is set as well.
    setsid bash -c 'echo "$1" >/proc/self/autogroup 2>/dev/null; exec nice -n "$1" "${@:2}"' \
        beside "$niceness" "$@" >"$logs/$name.log" 2>&1 &
    beside_pid[$name]=$!
}
join() {
    local name=$1 status=0
    wait "${beside_pid[$name]}" || status=$?
    unset "beside_pid[$name]"
    echo "== $name"
    cat "$logs/$name.log"
    times+=("$name $(( $(date +%s) - ${beside_start[$name]} ))")
    echo "== $name: $(duration "${times[-1]##* }")"
    return "$status"
}

# The C++ builds take most of a first run, and the stand-in's and the front
# end's tests need none of them, so the builds run beside those tests at a
# low priority: the tests, some of which time what they watch, keep the
# cores they ask for, and the builds take every cycle left over. The linux
# build comes first among them: its native and end-to-end tests, which
# mostly wait for the window, then run while the other two still build.
side_jobs=$(( jobs / 2 > 2 ? jobs / 2 : 2 ))
beside build-linux 12 make --no-print-directory JOBS="$side_jobs" build-linux-tests
beside build-windows 19 make --no-print-directory JOBS="$side_jobs" build-windows
beside build-sanitize 19 make --no-print-directory JOBS="$side_jobs" build-sanitize
[ -f service/package.json ] && stage service npm --prefix service test --silent
# Vitest would take one worker fewer than the cores (a single one on two).
[ -f web/package.json ] && stage web-unit npm --prefix web test --silent -- --maxWorkers="$jobs"
# One browser test file per four cores, each with its own service, page
# server and browser.
browser_files=$(( jobs / 4 > 1 ? jobs / 4 : 1 ))
[ -f web/package.json ] && stage web-browser npm --prefix web run --silent test:browser -- \
    --fileParallelism --maxWorkers="$browser_files"
join build-linux
stage native-linux ctest --test-dir build/linux --output-on-failure -j "$jobs"
[ -f tests/e2e/package.json ] && stage end-to-end bash scripts/test-e2e.sh
join build-windows
# The windows tests run one at a time under Wine, mostly waiting for Wine,
# so they run beside the sanitizer stages, which share no Wine prefix with them.
beside native-windows 0 bash scripts/test-windows.sh
join build-sanitize
# The same unit tests under AddressSanitizer and UBSan (any finding fails),
# then each fuzz target for 10 s over its checked-in corpus.
stage native-sanitizers env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
stage fuzz-smoke bash scripts/fuzz.sh 10
join native-windows
# These two print figures, not test counts: no recap.
[ -f web/package.json ] && recap=no stage bundle-budget npm --prefix web run --silent bundle-budget
[ -f scripts/bench.sh ] && recap=no stage benchmarks-smoke bash scripts/bench.sh --smoke

echo
echo "== summary"
set +e +o pipefail  # the recap only reads logs; a grep that finds nothing is no failure
passed=0 failed=0 skipped=0
last() { grep -E "$1" <<<"$text" | tail -n 1; }
number() { grep -oE "[0-9]+ $1" <<<"$2" | head -n 1 | awk '{print $1}'; }
for log in "$logs"/*.log; do
    name=$(basename "$log" .log)
    text=$(sed 's/\x1b\[[0-9;]*m//g' "$log")
    p="" f="" s=""
    if line=$(last 'tests passed, [0-9]+ tests failed out of [0-9]+') && [ -n "$line" ]; then   # ctest
        f=$(sed -E 's/.* ([0-9]+) tests failed out of.*/\1/' <<<"$line")
        s=$(grep -cE '^[[:space:]]*[0-9]+ - .*\(Skipped\)$' <<<"$text")
        p=$(( $(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line") - f - s ))
    elif line=$(last '^# pass [0-9]+') && [ -n "$line" ]; then                                # node --test
        p=${line##* }
        f=$(last '^# fail [0-9]+'); f=${f##* }
        s=$(last '^# skipped [0-9]+'); s=${s##* }
    elif line=$(last '^ *Tests +[0-9]+ ') && [ -n "$line" ]; then                         # vitest
        p=$(number passed "$line"); f=$(number failed "$line"); s=$(number skipped "$line")
    fi
    [ -n "$p" ] || continue
    passed=$((passed + p)); failed=$((failed + ${f:-0})); skipped=$((skipped + ${s:-0}))
    echo "$name: $p passed, ${f:-0} failed, ${s:-0} skipped"
done
echo "total: $passed passed, $failed failed, $skipped skipped"

echo
echo "== wall time of each stage"
# The builds ran before this script (`make test` runs them first), each
# through scripts/timed.sh, which keeps its latest wall time.
for file in build/stage-times/*; do
    [ -f "$file" ] && printf '%-20s %s\n' "$(basename "$file")" "$(duration "$(cat "$file")")"
done
for entry in "${times[@]}"; do
    printf '%-20s %s\n' "${entry% *}" "$(duration "${entry##* }")"
done
printf '%-20s %s\n' "test stages" "$(duration $(( $(date +%s) - run_start )))"
[ "$failed" -eq 0 ]
