#!/usr/bin/env bash
# `make run`: the stand-in service on the given port (once service/ exists)
# beside the window; the service stops when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8787}"

service_pid=""
log=""
stop_service() {
  if [ -n "$service_pid" ]; then
    # The service runs in a process group of its own (npm and node under it).
    kill -TERM -- "-$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    service_pid=""
  fi
  [ -z "$log" ] || rm -f "$log"
}
trap stop_service EXIT
trap 'exit 130' INT TERM

if [ -f service/package.json ]; then
  log=$(mktemp /tmp/quenro-service.XXXXXX)
  setsid npm --prefix service start --silent -- --port "$port" >"$log" 2>&1 &
  service_pid=$!
  for _ in $(seq 1 600); do
    if grep -q "listening on" "$log"; then break; fi
    if ! kill -0 "$service_pid" 2>/dev/null; then
      echo "run-local: the stand-in service ended before it listened:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if ! grep -q "listening on" "$log"; then
    echo "run-local: the stand-in service did not start within 60 s:" >&2
    cat "$log" >&2
    exit 1
  fi
  grep -m1 "listening on" "$log"
fi

status=0
build/linux/quenro || status=$?
exit "$status"
