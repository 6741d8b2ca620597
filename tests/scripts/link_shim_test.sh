#!/bin/sh
# The windows build's link shim hands lld every argument gcc gives it, less
# the LTO plug-in ("-plugin PATH" and "-plugin-opt=..."), whatever the other
# arguments' names begin with.
set -eu
shim=$1
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
# A stand-in lld that prints the arguments it was given, one a line.
printf '#!/bin/sh\nfor a do printf "%%s\\n" "$a"; done\n' > "$bin/ld.lld"
chmod +x "$bin/ld.lld"
got=$(PATH="$bin:$PATH" sh "$shim" -o yes.exe yes.o -plugin /usr/lib/liblto_plugin.so \
  -plugin-opt=-fresolution=r.res -plugin-opt=-pass-through=-lgcc yesterday.obj -plugin x.so -lws2_32 "with blank")
want=$(printf '%s\n' -o yes.exe yes.o yesterday.obj -lws2_32 "with blank")
if [ "$got" != "$want" ]; then
  printf 'link shim passed on:\n%s\nexpected:\n%s\n' "$got" "$want" >&2
  exit 1
fi
