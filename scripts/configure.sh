#!/usr/bin/env bash
# configure.sh BUILD-FOLDER CMAKE-ARGUMENT...: configures one build folder, or
# does nothing when it was configured with the same arguments (and the same
# CC and CXX) before: the build itself reconfigures when a CMakeLists.txt or a
# globbed folder changes, so only the arguments are this script's to check.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1; shift
settings="CC=${CC:-} CXX=${CXX:-} $*"
stamp="$folder/configured-with.txt"
if [ -f "$folder/build.ninja" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$settings" ]; then
  exit 0
fi
rm -f "$stamp"
cmake -S . -B "$folder" -G Ninja "$@" >/dev/null
echo "$settings" >"$stamp"
