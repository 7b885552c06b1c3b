#!/usr/bin/env bash
# Of the static C++ library, sorami.exe links operator delete alone: the
# failure paths of shell/win32/runtime.cpp stand in for the rest, which would
# bring exceptions, strings and a demangler along. Reads the link map.
# Usage: win32_runtime_test.sh LINK_MAP
set -euo pipefail
map=${1:?the link map}
[[ -s "$map" ]] || { echo "FAIL: no link map at $map" >&2; exit 1; }
linked=$(grep -o 'libstdc++\.a([^)]*)' "$map" | sed 's/.*(\(.*\))/\1/' | LC_ALL=C sort -u)
expected=$'del_op.o\ndel_ops.o'
if [[ "$linked" != "$expected" ]]; then
  echo "FAIL: sorami.exe links these objects of the C++ library:" >&2
  echo "$linked" >&2
  echo "expected only: $(echo "$expected" | tr '\n' ' ')(see shell/win32/runtime.cpp)" >&2
  exit 1
fi
echo "C++ library objects linked: $(echo "$linked" | tr '\n' ' ')OK"
