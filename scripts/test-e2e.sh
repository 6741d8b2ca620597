#!/usr/bin/env bash
# The end-to-end tests: the real program under a private Xvfb, driven through
# WebKitWebDriver, with the stand-in service where a test needs it. Each test
# file starts and tears down its own X server, driver and program.
#
# The program's built-in service address and its sign-in listener have fixed
# ports, so two files on one loopback would meet there. Each file therefore
# runs in a network namespace of its own (its own loopback), and the files run
# side by side, QUENRO_E2E_JOBS at once: unless set, one per two cores, since
# each file runs a whole window (the program, its page and network processes,
# an X server, a driver and often the stand-in), and with one per core a
# window was seen to lose its sign-in now and then, its first request to the
# service failing.
# Where no namespace can be made, the files run one at a time, as one run.
# Xvfb picks its display through lock files in /tmp, which every namespace
# sees, so the X servers of files side by side never take the same number.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/linux/quenro ]; then
  echo "test-e2e: build/linux/quenro is missing; run 'make build-linux' first" >&2
  exit 1
fi
if [ ! -d tests/e2e/node_modules ]; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error) || exit 1
fi
cd tests/e2e
node_test=(node --test --test-reporter=tap --test-timeout=180000)

# The first way of making a namespace that works here: as root directly,
# otherwise inside a user namespace of its own. A namespace's loopback starts
# down; the one command brings it up and runs the rest.
namespace=()
for way in "unshare --net" "unshare --user --map-root-user --net"; do
  if why=$($way -- ip link set lo up 2>&1); then
    read -ra namespace <<<"$way"
    break
  fi
done
if [ ${#namespace[@]} -eq 0 ]; then
  echo "test-e2e: cannot make a private network namespace here ($why);" \
    "the files run one at a time, since they share the program's fixed ports" >&2
  exec "${node_test[@]}" --test-concurrency=1 tests/
fi

files=(tests/*.test.js)
jobs=${QUENRO_E2E_JOBS:-$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))}
logs=$(mktemp -d /tmp/quenro-e2e-logs.XXXXXX)
declare -A running=()  # pid -> test file
stop_all() {
  local pid
  for pid in "${!running[@]}"; do kill -TERM -- "-$pid" 2>/dev/null; done
  rm -rf "$logs"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

start() {  # start FILE: runs one file in its own namespace and session
  local log="$logs/$(basename "$1").log"
  setsid "${namespace[@]}" -- sh -c 'ip link set lo up && exec "$@"' sh "${node_test[@]}" "$1" >"$log" 2>&1 &
  running[$!]=$1
}

# The summary below counts each file's results; a file that ends without one
# (killed, or failed before its first test) counts as one failed test.
tests=0 passed=0 failed=0 skipped=0 status=0
count() { grep -E "^# $1 [0-9]+" "$2" | tail -n 1 | awk '{print $3}'; }
finish() {  # finish PID STATUS: prints the file's output and adds its counts
  local file=${running[$1]} log="$logs/$(basename "${running[$1]}").log" p f s t c
  unset "running[$1]"
  echo "# file $file"
  cat "$log"
  t=$(count tests "$log") p=$(count pass "$log") f=$(count fail "$log") s=$(count skipped "$log")
  c=$(count cancelled "$log")  # a test stopped at its time limit
  f=$(( ${f:-0} + ${c:-0} ))
  if [ -z "$p" ]; then t=1 p=0 f=1 s=0; fi
  tests=$((tests + t)) passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + ${s:-0}))
  if [ "$2" -ne 0 ]; then status=1; echo "# file $file failed (status $2)"; fi
}

echo "test-e2e: ${#files[@]} files, $jobs at once, each in a network namespace of its own"
next=0
while [ "$next" -lt ${#files[@]} ] || [ ${#running[@]} -gt 0 ]; do
  while [ "$next" -lt ${#files[@]} ] && [ ${#running[@]} -lt "$jobs" ]; do
    start "${files[next]}"
    next=$((next + 1))
  done
  done_pid="" done_status=0
  wait -n -p done_pid "${!running[@]}"
  done_status=$?
  finish "$done_pid" "$done_status"
done

# In node's own words, so that the summary of `make test` reads it as one run.
echo "# tests $tests"
echo "# pass $passed"
echo "# fail $failed"
echo "# skipped $skipped"
[ "$failed" -eq 0 ] && [ "$tests" -gt 0 ] || status=1
exit "$status"
