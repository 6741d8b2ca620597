#!/usr/bin/env bash
# Installs everything the build and the tests need: Debian packages first, then
# the npm packages of the front end and the stand-in service. Quiet and quick
# when everything is already there, so make can call it on every run.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  cmake ninja-build pkg-config g++ make
  clang libclang-rt-14-dev
  libgtk-4-dev libwebkitgtk-6.0-dev webkit2gtk-driver
  gstreamer1.0-plugins-bad  # the window engine's media recorder: its transcoding bin and an AAC encoder
  libboost1.81-dev libcurl4-openssl-dev nlohmann-json3-dev
  libsodium-dev libbrotli-dev brotli
  libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix lld wine wine64
  xvfb xauth dbus-x11
  iproute2  # ip: the end-to-end runner brings up the loopback of each test file's network namespace
  libxtst-dev libxfixes-dev  # XTest and XFixes: the end-to-end tests' real clicks and the pointer's shape
  chromium
  wrk minisign
  libjavascriptcoregtk-4.0-bin  # jsc: the window engine's script engine, for the Markdown benchmark
)

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
# One query for all of them: each dpkg-query reads the whole package database.
# It fails when one of them is not installed, which is what the list below is for.
installed=" $( { dpkg-query -W -f='${Package} ${Status}\n' "${debian_packages[@]}" 2>/dev/null || true; } |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { printf "%s ", $1 }')"
missing=()
for p in "${debian_packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Node.js and npm come with this kind of machine; a bare Debian gets Debian's.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "bootstrap: installing nodejs npm"
  ${sudo_cmd:-} apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi

# npm: install when the lock file is newer than what node_modules recorded.
for dir in web service tests/e2e; do
  [ -f "$dir/package.json" ] || continue
  stamp="$dir/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$dir/package-lock.json" -nt "$stamp" ] || [ "$dir/package.json" -nt "$stamp" ]; then
    echo "bootstrap: npm install in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error 2>/dev/null || npm install --no-audit --no-fund --loglevel=error)
  fi
done
